/*
 * Holds the fixed layouts of the main dialog and the about box as constant tables and hands them
 * out by reference. Each row gives a control's number, kind, CP932 text and rectangle, and a
 * template joins such a table with a caption and a client size. Nothing is built or changed at run
 * time: whoever creates a dialog walks the rows in order and has to convert the texts itself.
 */
#include "dialog/dialog_templates.h"

#include "convert/convert_params.h"

namespace quorvan {

namespace {

using K = ControlKind;

// A label must stay directly before its field, because its mnemonic moves to the next control with
// a tab stop. The two `true` flags split the seven radio buttons into a choice of three and a
// choice of four. Literals are broken after a hex escape when the next character is also a hex
// digit, since "\x8b" followed by "c" in one literal would be read as a single, longer escape.
// One-line labels sit 3 units below the top of their edit field, which centres 8 units of height
// in 14.
constexpr ControlTemplate kMainControls[] = {
    // フォーラム名(&N):
    {kNoControlId, K::kLabel, "\x83t\x83H\x81[\x83\x89\x83\x80\x96\xbc(&N):", 7, 10, 54, 8},
    {kIdForumName, K::kEdit, "", 73, 7, 174, 14},
    // フォーラムGO名(&G):
    {kNoControlId, K::kLabel, "\x83t\x83H\x81[\x83\x89\x83\x80GO\x96\xbc(&G):", 7, 28, 65, 8},
    {kIdForumGoName, K::kEdit, "", 73, 25, 131, 14},
    // 会議室番号(&B):
    {kNoControlId, K::kLabel,
     "\x89\xef\x8b"
     "c\x8e\xba\x94\xd4\x8d\x86(&B):",
     7, 46, 54, 8},
    {kIdRoomNumber, K::kEdit, "", 73, 43, 40, 14},
    // 会議室名(&C):
    {kNoControlId, K::kLabel,
     "\x89\xef\x8b"
     "c\x8e\xba\x96\xbc(&C):",
     7, 64, 48, 8},
    {kIdRoomName, K::kEdit, "", 73, 61, 174, 14},
    // 入力用のテキスト形式ログファイル(&I):
    {kNoControlId, K::kLabel,
     "\x93\xfc\x97\xcd\x97p\x82\xcc\x83"
     "e\x83L\x83X\x83g\x8c`\x8e\xae\x83\x8d\x83O\x83t\x83@\x83"
     "C\x83\x8b(&I):",
     7, 81, 122, 8},
    {kIdLogPath, K::kEdit, "", 7, 93, 204, 14},
    // 参照(&1)...
    {kIdBrowseInput, K::kPushButton, "\x8eQ\x8f\xc6(&1)...", 214, 93, 33, 14},
    // HTML形式ログの出力先フォルダ(&D):
    {kNoControlId, K::kLabel,
     "HTML\x8c`\x8e\xae\x83\x8d\x83O\x82\xcc\x8fo\x97\xcd\x90\xe6\x83t\x83H\x83\x8b\x83_(&D):", 7,
     113, 123, 8},
    {kIdOutputFolder, K::kEdit, "", 7, 125, 204, 14},
    // 参照(&2)...
    {kIdBrowseOutput, K::kPushButton, "\x8eQ\x8f\xc6(&2)...", 214, 125, 33, 14},
    // ツリー部分のログの形式(&T)
    {kNoControlId, K::kGroupBox,
     "\x83"
     "c\x83\x8a\x81[\x95\x94\x95\xaa\x82\xcc\x83\x8d\x83O\x82\xcc\x8c`\x8e\xae(&T)",
     7, 145, 116, 73},
    // １つ（tree.html）
    {kIdTreeOne, K::kRadioButton, "\x82P\x82\xc2\x81itree.html\x81j", 15, 157, 89, 10, true},
    // 年単位（tYY.html）
    {kIdTreeYear, K::kRadioButton, "\x94N\x92P\x88\xca\x81itYY.html\x81j", 15, 173, 99, 10},
    // 月単位（tYYMM.html）
    {kIdTreeMonth, K::kRadioButton, "\x8c\x8e\x92P\x88\xca\x81itYYMM.html\x81j", 15, 187, 107, 10},
    // 発言部分のログの形式(&M)
    {kNoControlId, K::kGroupBox,
     "\x94\xad\x8c\xbe\x95\x94\x95\xaa\x82\xcc\x83\x8d\x83O\x82\xcc\x8c`\x8e\xae(&M)", 131, 145,
     116, 73},
    // １つ（mes.html）
    {kIdMessageOne, K::kRadioButton, "\x82P\x82\xc2\x81imes.html\x81j", 139, 157, 102, 10, true},
    // 年単位（mYY.html）
    {kIdMessageYear, K::kRadioButton, "\x94N\x92P\x88\xca\x81imYY.html\x81j", 139, 173, 100, 10},
    // 月単位（mYYMM.html）
    {kIdMessageMonth, K::kRadioButton, "\x8c\x8e\x92P\x88\xca\x81imYYMM.html\x81j", 139, 187, 102,
     10},
    // スレッド単位(xNNNNN.html)
    {kIdMessageThread, K::kRadioButton,
     "\x83X\x83\x8c\x83"
     "b\x83h\x92P\x88\xca(xNNNNN.html)",
     139, 203, 106, 10},
    // HTML形式ログ作成！
    {kIdOk, K::kDefaultButton, "HTML\x8c`\x8e\xae\x83\x8d\x83O\x8d\xec\x90\xac\x81I", 7, 225, 74,
     15},
    // 終了(&X)
    {kIdCancel, K::kPushButton, "\x8fI\x97\xb9(&X)", 86, 225, 42, 15},
    // ショートカット(&F)▼
    {kIdShortcutMenu, K::kPushButton,
     "\x83V\x83\x87\x81[\x83g\x83J\x83"
     "b\x83g(&F)\x81\xa5",
     137, 226, 66, 14},
    // ヘルプ(&H)
    {kIdHelp, K::kPushButton, "\x83w\x83\x8b\x83v(&H)", 211, 226, 37, 14},
};

// ミルカトス・HTML形式ログ作成ソフト
constexpr DialogTemplate kMainDialog = {
    "\x83~\x83\x8b\x83J\x83g\x83X\x81"
    "EHTML\x8c`\x8e\xae\x83\x8d\x83O\x8d\xec\x90\xac\x83\\\x83t\x83g",
    255, 247, kMainControls};

// OK is the only control here that can take the focus, so the last label can follow it without
// affecting the tab order. Its place on screen comes from its rectangle: y 41 puts it below the
// line at y 25.
constexpr ControlTemplate kAboutControls[] = {
    {kNoControlId, K::kIcon, "", 7, 7, 20, 21},
    {kNoControlId, K::kLabel, "Quorvan Version 0.1", 40, 10, 119, 8},
    // テキスト形式ログ → HTML形式ログ
    {kNoControlId, K::kLabel,
     "\x83"
     "e\x83L\x83X\x83g\x8c`\x8e\xae\x83\x8d\x83O \x81\xa8 HTML\x8c`\x8e\xae\x83\x8d\x83O",
     40, 25, 126, 8},
    {kIdOk, K::kDefaultButton, "OK", 179, 7, 32, 14},
    // Linux版 (GTK 3)
    {kNoControlId, K::kLabel, "Linux\x94\xc5 (GTK 3)", 40, 41, 73, 8},
};

// ﾊﾞｰｼﾞｮﾝ情報 Quorvan
constexpr DialogTemplate kAboutDialog = {"\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1 Quorvan",
                                         218, 69, kAboutControls};

}  // namespace

// The template, its rows and its texts have static storage, so the reference and the views inside
// it stay valid for the whole program.
const DialogTemplate& MainDialogTemplate() {
    return kMainDialog;
}

// Its button uses kIdOk, the number that also belongs to the main dialog's default button, so the
// number alone does not tell which dialog a command came from.
const DialogTemplate& AboutDialogTemplate() {
    return kAboutDialog;
}

}  // namespace quorvan
