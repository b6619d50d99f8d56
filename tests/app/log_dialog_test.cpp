// The main dialog and the about box, run in a real X server.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "app/about_dialog_ui.h"
#include "app/log_dialog_ui.h"
#include "convert/convert_params.h"
#include "dialog/log_app.h"
#include "i18n/message_catalog.h"
#include "params/param_string.h"
#include "platform/posix/iconv_text_codec.h"
#include "platform/posix/posix_file_system.h"
#include "tests/app/app_test_support.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace quorvan {
namespace {

using test::CTempFolder;
using testing::CFakeDesktopShell;
using testing::CModalAnswers;
using testing::RunModal;

// Drives the real main dialog and about box with mouse clicks and key presses and checks what they
// show, ask for and write. A test builds its dialog and runs a script inside the dialog's modal
// loop; the script sends input and pumps events until the effect shows, because input travels
// through the X server and arrives later. Where a test needs them, a hook answers message boxes
// from a queue and a fake shell answers menus and choosers, and both record what was asked. They
// have to outlive the modal loop that calls them.
const std::filesystem::path kScreenshots = QUORVAN_SCREENSHOT_DIR;

constexpr int kFieldIds[] = {kIdForumName, kIdForumGoName, kIdRoomNumber,
                             kIdRoomName,  kIdLogPath,     kIdOutputFolder};
// The first three ids form the tree group and the last four the message group. Tests loop over all
// seven and compare each with the expected pair, so a second checked button in a group fails as
// surely as a missing one.
constexpr int kRadioIds[] = {kIdTreeOne,     kIdTreeYear,     kIdTreeMonth,    kIdMessageOne,
                             kIdMessageYear, kIdMessageMonth, kIdMessageThread};

using test::ReadFile;

// Holds what a dialog needs from outside. The fixture lives longer than the test body, so the
// codec and the file system are still there when the body's local dialogs are destroyed.
class LogDialogTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the bodies and MakeDialog can
    // dereference m_codec without testing it again.
    void SetUp() override {
        m_codec = CIconvTextCodec::Create();
        ASSERT_NE(m_codec, nullptr);
    }

    // A dialog over the real file system and message boxes, with `shell` (or its own).
    std::unique_ptr<CLogDialog> MakeDialog(std::string commandLine, DesktopShell* shell = nullptr) {
        // The shell goes in as a plain pointer and stays the caller's. Tests that pass one declare
        // it before the dialog, so that the dialog, destroyed in reverse order, goes first.
        return std::make_unique<CLogDialog>(nullptr, DialogEnvironment{m_files, *m_codec, shell},
                                            std::move(commandLine));
    }

    static std::string Text(CLogDialog& dialog, int id) { return dialog.GetItemText(id, 4096); }

    std::unique_ptr<CIconvTextCodec> m_codec;
    CPosixFileSystem m_files;
};

// The string holds eight quoted values in a set order: forum name, GO name, room number, room
// name, log path, output folder, tree mode, message mode. The modes count from 0 within their
// group, so "1" checks the second tree button (year) and "3" the fourth message button (thread).
TEST_F(LogDialogTest, OpensFromAParameterString) {
    auto dialog = MakeDialog(
        "\"趣味の部屋\" \"FABCDE\" \"12\" \"雑談\" \"/home/u/room12.txt\" \"/web/hobby/12/\" \"1\" "
        "\"3\"");
    // An ASSERT that fails in a script leaves just the lambda; RunModal then ends the dialog
    // itself, so a failed check does not leave the modal loop running.
    RunModal(*dialog, [&] {
        EXPECT_EQ(Text(*dialog, kIdForumName), "趣味の部屋");
        EXPECT_EQ(Text(*dialog, kIdForumGoName), "FABCDE");
        EXPECT_EQ(Text(*dialog, kIdRoomNumber), "12");
        EXPECT_EQ(Text(*dialog, kIdRoomName), "雑談");
        EXPECT_EQ(Text(*dialog, kIdLogPath), "/home/u/room12.txt");
        EXPECT_EQ(Text(*dialog, kIdOutputFolder), "/web/hobby/12/");
        for (const int id : kRadioIds) {
            SCOPED_TRACE(id);
            EXPECT_EQ(dialog->IsButtonChecked(id), id == kIdTreeYear || id == kIdMessageThread);
        }
    });
}

// With no parameters the fields are blank and the first button of each group is checked. Other
// tests compare against this same state to show that nothing was taken over or changed.
TEST_F(LogDialogTest, EmptyCommandLineGivesTheInitialStateWithTheFocusInTheForumName) {
    auto dialog = MakeDialog("");
    RunModal(*dialog, [&] {
        for (const int id : kFieldIds) {
            EXPECT_EQ(Text(*dialog, id), "") << id;
        }
        for (const int id : kRadioIds) {
            EXPECT_EQ(dialog->IsButtonChecked(id), id == kIdTreeOne || id == kIdMessageOne) << id;
        }
        EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(kIdForumName));
        // The keyboard really reaches that field.
        testing::PressKey('x');
        // The typed character reaches the field through the event loop, so the text is polled and
        // not read once straight after the key.
        EXPECT_TRUE(testing::PumpUntil([&] { return Text(*dialog, kIdForumName) == "x"; }));
    });
}

TEST_F(LogDialogTest, ACommandLineWithAQuotedArgumentIsRefusedWithAMessage) {
    // Nine entries: the program's name and eight arguments in the order of the parameter string.
    // The first argument holds double quotes itself, and those are the very marks that delimit
    // values in that string; passed on, they would shift the later values into the wrong fields.
    const char* const argv[] = {
        "Quorvan", "Our \"Best\" Forum", "Q", "7", "Room", "LOG", "../outA", "1", "2"};
    const StartupCommandLine commandLine = ReadCommandLine(9, argv);
    // The position is dereferenced below to build the message, so the test must stop here if there
    // is none.
    ASSERT_TRUE(commandLine.quotedPosition.has_value());
    CModalAnswers answers;
    // Built directly because MakeDialog does not take the fourth argument, the message to show at
    // the start.
    CLogDialog dialog(nullptr, DialogEnvironment{m_files, *m_codec}, commandLine.paramString,
                      QuotedArgumentMessage(*commandLine.quotedPosition, *m_codec));
    RunModal(dialog, [&] {
        // The box comes up from the running dialog, not from the constructor call above, so the
        // script waits for the hook to record it. The answer queue is empty, which makes the hook
        // reply wxID_OK.
        ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 1; }));
        EXPECT_EQ(answers.messages[0].text,
                  "コマンドラインの引数（フォーラム名）にダブルクォーテーション(\")が含まれているた"
                  "め、パラメータを読み込みませんでした。");
        // The box has no caption of its own; it gets the application name, which the test program
        // sets before it runs the tests.
        EXPECT_EQ(answers.messages[0].caption, wxTheApp->GetAppName().utf8_string());
        // The initial state: no value has moved into another field.
        for (const int id : kFieldIds) {
            EXPECT_EQ(Text(dialog, id), "") << id;
        }
        for (const int id : kRadioIds) {
            EXPECT_EQ(dialog.IsButtonChecked(id), id == kIdTreeOne || id == kIdMessageOne) << id;
        }
    });
}

// The template converted with the dialog's own font.
struct ExpectedControl {
    // -1 stands for a control without a fixed number. The toolkit gives such controls negative ids
    // that differ from run to run, so ExpectLayout checks just the sign.
    int id;
    const wxClassInfo* kind;
    const char* label;
    // Dialog units, not pixels: they scale with the dialog's font, a quarter of its average
    // character width across and an eighth of its height down. A width of 0 leaves the size
    // unchecked.
    int x, y, width, height;
};

// Class records for the toolkit's run-time type check. IsKindOf also accepts derived classes, so a
// control may be a subclass of the kind named in the table.
const wxClassInfo* const kLabel = wxCLASSINFO(wxStaticText);
const wxClassInfo* const kEdit = wxCLASSINFO(wxTextCtrl);
const wxClassInfo* const kButton = wxCLASSINFO(wxButton);
const wxClassInfo* const kBox = wxCLASSINFO(wxStaticBox);
const wxClassInfo* const kRadio = wxCLASSINFO(wxRadioButton);

// The rows stand in the order in which the dialog holds its children, since ExpectLayout pairs
// them by position in the list. A control added, dropped or moved in the dialog has to be changed
// at the same place here. The labels keep their '&' marks, so the mnemonics are compared as well.
const ExpectedControl kMainTemplate[] = {
    {-1, kLabel, "フォーラム名(&N):", 7, 10, 54, 8},
    {1007, kEdit, "", 73, 7, 174, 14},
    {-1, kLabel, "フォーラムGO名(&G):", 7, 28, 65, 8},
    {1010, kEdit, "", 73, 25, 131, 14},
    {-1, kLabel, "会議室番号(&B):", 7, 46, 54, 8},
    {1008, kEdit, "", 73, 43, 40, 14},
    {-1, kLabel, "会議室名(&C):", 7, 64, 48, 8},
    {1009, kEdit, "", 73, 61, 174, 14},
    {-1, kLabel, "入力用のテキスト形式ログファイル(&I):", 7, 81, 122, 8},
    {1005, kEdit, "", 7, 93, 204, 14},
    {1006, kButton, "参照(&1)...", 214, 93, 33, 14},
    {-1, kLabel, "HTML形式ログの出力先フォルダ(&D):", 7, 113, 123, 8},
    {1003, kEdit, "", 7, 125, 204, 14},
    {1004, kButton, "参照(&2)...", 214, 125, 33, 14},
    {-1, kBox, "ツリー部分のログの形式(&T)", 7, 145, 116, 73},
    {1012, kRadio, "１つ（tree.html）", 15, 157, 89, 10},
    {1013, kRadio, "年単位（tYY.html）", 15, 173, 99, 10},
    {1014, kRadio, "月単位（tYYMM.html）", 15, 187, 107, 10},
    {-1, kBox, "発言部分のログの形式(&M)", 131, 145, 116, 73},
    {1015, kRadio, "１つ（mes.html）", 139, 157, 102, 10},
    {1016, kRadio, "年単位（mYY.html）", 139, 173, 100, 10},
    {1017, kRadio, "月単位（mYYMM.html）", 139, 187, 102, 10},
    {1018, kRadio, "スレッド単位(xNNNNN.html)", 139, 203, 106, 10},
    {1, kButton, "HTML形式ログ作成！", 7, 225, 74, 15},
    {2, kButton, "終了(&X)", 86, 225, 42, 15},
    {1011, kButton, "ショートカット(&F)▼", 137, 226, 66, 14},
    {1021, kButton, "ヘルプ(&H)", 211, 226, 37, 14},
};

// Walks the dialog's children and the table side by side and compares kind, label, place and size.
// Being a void function it can use ASSERT, but a failure there returns to the caller, which goes
// on with its own checks.
void ExpectLayout(wxDialog& dialog, const ExpectedControl* begin, const ExpectedControl* end) {
    const wxWindowList& children = dialog.GetChildren();
    // Must come before the loop, which is bounded by the table alone and would step past the last
    // child if the dialog held fewer controls than the table has rows.
    ASSERT_EQ(children.size(), static_cast<std::size_t>(end - begin));
    auto child = children.begin();
    for (const ExpectedControl* expected = begin; expected != end; ++expected, ++child) {
        const wxWindow& control = **child;
        // Names the row in a failure report. The label is included because many rows share the id
        // -1.
        SCOPED_TRACE(std::string(expected->label) + " " + std::to_string(expected->id));
        if (expected->id == -1) {
            EXPECT_LT(control.GetId(), 0);  // a control without a number of its own
        } else {
            EXPECT_EQ(control.GetId(), expected->id);
        }
        EXPECT_TRUE(control.IsKindOf(expected->kind)) << control.GetClassInfo()->GetClassName();
        EXPECT_EQ(control.GetLabel().utf8_string(), expected->label);
        EXPECT_EQ(control.GetPosition(),
                  dialog.ConvertDialogToPixels(wxPoint(expected->x, expected->y)));
        if (expected->width != 0) {  // an icon takes its own size
            EXPECT_EQ(control.GetSize(),
                      dialog.ConvertDialogToPixels(wxSize(expected->width, expected->height)));
        }
    }
}

// Checks the font first because the pixel sizes depend on it. 446 x 401 fits a base of 7 x 13
// pixels: 255 * 7 / 4 = 446.25 and 247 * 13 / 8 = 401.375. By the same sum the first label, at
// units (7, 10), lands on pixel (12, 16). The machine that runs the test therefore needs the
// IPAPGothic font.
TEST_F(LogDialogTest, ControlsMatchTheTemplateInTheDialogFont) {
    auto dialog = MakeDialog("");
    RunModal(*dialog, [&] {
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "ミルカトス・HTML形式ログ作成ソフト");
        const wxFont font = dialog->GetFont();
        EXPECT_EQ(font.GetFaceName(), "IPAPGothic");
        EXPECT_EQ(font.GetPointSize(), 9);
        // The template's 255 x 247 units in this font.
        EXPECT_EQ(dialog->GetClientSize(), wxSize(446, 401));
        ExpectLayout(*dialog, std::begin(kMainTemplate), std::end(kMainTemplate));

        // Kept for two checks: it is the button that Enter presses, and the one that Tab must
        // reach at the end of this test.
        auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(kIdOk));
        EXPECT_EQ(dialog->GetDefaultItem(), ok);
        EXPECT_EQ(dialog->GetEscapeId(), kIdCancel);
        // Radio buttons take no tab stop; 1012 and 1015 open the two groups.
        for (const int id : kRadioIds) {
            SCOPED_TRACE(id);
            const wxWindow* radio = dialog->FindWindow(id);
            EXPECT_FALSE(radio->AcceptsFocusFromKeyboard());
            // wxRB_GROUP starts a new group that runs on to the next button with the flag. If the
            // flag were missing on 1015, all seven buttons would exclude one another and a choice
            // in the message group would clear the one in the tree group.
            EXPECT_EQ(radio->HasFlag(wxRB_GROUP), id == kIdTreeOne || id == kIdMessageOne);
        }
        // Taken before the clicks below, so the picture shows the dialog in its initial state.
        ASSERT_TRUE(testing::SaveScreenshot(*dialog, kScreenshots / "dialog.png"));

        // The groups are apart: a click in one leaves the other's choice alone.
        testing::ClickOn(*dialog->FindWindow(kIdTreeMonth));
        EXPECT_TRUE(testing::PumpUntil([&] { return dialog->IsButtonChecked(kIdTreeMonth); }));
        EXPECT_FALSE(dialog->IsButtonChecked(kIdTreeOne));
        EXPECT_TRUE(dialog->IsButtonChecked(kIdMessageOne));

        // Tab goes from the output folder's browse button straight to button 1.
        dialog->FindWindow(kIdBrowseOutput)->SetFocus();
        // Lets the focus change take effect before the key is sent; otherwise Tab could start from
        // the control that had the focus before.
        testing::Settle(50);
        testing::PressKey(WXK_TAB);
        EXPECT_TRUE(testing::PumpUntil([&] { return wxWindow::FindFocus() == ok; }));
    });
}

// Every control with a tab stop in template order, round to the first again.
constexpr int kTabOrder[] = {kIdForumName, kIdForumGoName, kIdRoomNumber,   kIdRoomName,
                             kIdLogPath,   kIdBrowseInput, kIdOutputFolder, kIdBrowseOutput,
                             kIdOk,        kIdCancel,      kIdShortcutMenu, kIdHelp,
                             kIdForumName};

// Polls for up to two seconds, as the focus moves while events are being handled. It returns false
// on a timeout and reports nothing itself, so the caller decides between EXPECT and ASSERT and
// adds its own message.
bool FocusIs(CLogDialog& dialog, int id) {
    return testing::PumpUntil([&] { return wxWindow::FindFocus() == dialog.FindWindow(id); }, 2000);
}

TEST_F(LogDialogTest, TabWalksTheLaidOutOrderAndARadioButtonIsLeftForTheNextTabStop) {
    CModalAnswers answers;  // a run started by a key would show here
    auto dialog = MakeDialog("");
    RunModal(*dialog, [&] {
        // The loops below count their steps from this field. From another start each of them would
        // fail, which is why the test stops here.
        ASSERT_TRUE(FocusIs(*dialog, kIdForumName));
        // Starts at 1 because the focus is already on entry 0. The table has 13 entries, so 12
        // presses of Tab go once round and end on the forum name again.
        for (std::size_t at = 1; at < std::size(kTabOrder); ++at) {
            testing::PressKey(WXK_TAB);
            EXPECT_TRUE(FocusIs(*dialog, kTabOrder[at])) << "Tab to " << kTabOrder[at];
        }
        // Walks the same table backwards: the first Shift+Tab goes from the forum name in entry 12
        // to the help button in entry 11. The index is unsigned, so the loop stops at 1 and uses
        // at - 1, which never falls below 0.
        for (std::size_t at = std::size(kTabOrder) - 1; at > 0; --at) {
            testing::PressKey(WXK_TAB, wxMOD_SHIFT);
            EXPECT_TRUE(FocusIs(*dialog, kTabOrder[at - 1]))
                << "Shift+Tab to " << kTabOrder[at - 1];
        }
        // From either group, Tab goes on to button 1 and Shift+Tab back to the browse button
        // before the groups; neither changes a choice.
        for (const wchar_t group : {L't', L'm'}) {
            // Narrowed to char so that the trace shows the letter and not its number.
            SCOPED_TRACE(static_cast<char>(group));
            testing::PressKey(group, wxMOD_ALT);
            testing::PressKey(WXK_TAB);
            EXPECT_TRUE(FocusIs(*dialog, kIdOk));
            testing::PressKey(group, wxMOD_ALT);
            testing::PressKey(WXK_TAB, wxMOD_SHIFT);
            EXPECT_TRUE(FocusIs(*dialog, kIdBrowseOutput));
        }
        // The walk crossed both groups several times, yet the checked buttons are still those of
        // the initial state: moving the focus through a group must not choose anything.
        for (const int id : kRadioIds) {
            EXPECT_EQ(dialog->IsButtonChecked(id), id == kIdTreeOne || id == kIdMessageOne) << id;
        }
        EXPECT_TRUE(answers.messages.empty());
    });
}

// The golden case "one-page-one-file": its log, names and modes, and its exact archive.
class RunFromDialogTest : public LogDialogTest {
  protected:
    // Builds on the base fixture, so that one is set up first. The parameter file gives the forum
    // name on its first line and the room name on its second. The output folder starts with a
    // stale file and a subfolder: a run that empties the folder removes the file and leaves the
    // subfolder, and as long as no run takes place both remain.
    void SetUp() override {
        LogDialogTest::SetUp();
        const std::filesystem::path golden =
            std::filesystem::path(QUORVAN_SOURCE_DIR) / "tests/golden/one-page-one-file";
        m_golden = golden;
        std::ifstream params(golden / "params.txt");
        std::getline(params, m_forum);
        std::getline(params, m_room);
        m_output = m_temp.Path() / "out";
        std::filesystem::create_directory(m_output);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test looks at it.
        std::ofstream(m_output / "old.html") << "stale";
        std::filesystem::create_directory(m_output / "keep");
    }

    // Puts the values in the order of the parameter string. The two "0" modes choose the first
    // button of each group, one tree file and one message file, which fits the three pages of the
    // expected archive.
    std::string CommandLine() const {
        return "\"" + m_forum + "\" \"GO\" \"12\" \"" + m_room + "\" \"" +
               (m_golden / "input.log").string() + "\" \"" + m_output.string() + "\" \"0\" \"0\"";
    }

    // Besides comparing the pages, this shows how the folder was emptied: the stale file is gone
    // and the subfolder is still there. It is called again after a refused run, where it proves
    // that the earlier result was left alone.
    void ExpectArchiveWritten() {
        for (const char* name : {"index.html", "mes.html", "tree.html"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ReadFile(m_output / name), ReadFile(m_golden / "expected" / name));
        }
        EXPECT_FALSE(std::filesystem::exists(m_output / "old.html"));
        EXPECT_TRUE(std::filesystem::is_directory(m_output / "keep"));
    }

    CTempFolder m_temp;
    std::filesystem::path m_golden;
    std::filesystem::path m_output;
    std::string m_forum;
    std::string m_room;
};

TEST_F(RunFromDialogTest, EnterInAFieldRunsAConversionAndTheDialogKeepsItsValues) {
    CModalAnswers answers;
    // Empty the folder; do not open the result; no icons.
    answers.answers = {wxID_YES, wxID_CANCEL, wxID_NO};
    // The queue above is used up from the front, one answer for each box, so its order must match
    // the order in which the run asks: delete, show the result, write the icons.
    auto dialog = MakeDialog(CommandLine());
    const int result = RunModal(*dialog, [&] {
        dialog->FindWindow(kIdRoomName)->SetFocus();
        testing::Settle(50);
        // Enter in a one-line field presses the dialog's default button; no button is touched in
        // this first run.
        testing::PressKey(WXK_RETURN);
        // Waits for all three boxes, because the first entry is recorded long before the run is
        // over and the checks below need its result.
        ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 3; }));

        // This reference and the next one point into the vector that the hook appends to, and a
        // further message box may move its elements. They are therefore used up before the second
        // run is started.
        const testing::SeenMessage& question = answers.messages[0];
        EXPECT_EQ(question.text, m_output.string() + "/*.*を削除してもいいですか？");
        EXPECT_EQ(question.caption, "削除の確認");
        // Masks the style down to its button bits, so the icon and default flags, checked
        // separately, do not disturb the comparison.
        EXPECT_EQ(question.style & (wxYES_NO | wxOK | wxCANCEL), wxYES_NO);
        EXPECT_TRUE(question.style & wxNO_DEFAULT);  // No is the default
        EXPECT_TRUE(question.style & wxICON_QUESTION);
        // The toolkit keeps the labels with the mnemonic in GTK's form.
        EXPECT_EQ(question.yesLabel, "はい(_Y)");
        EXPECT_EQ(question.noLabel, "いいえ(_N)");

        const testing::SeenMessage& done = answers.messages[1];
        EXPECT_EQ(done.text, "ファイル出力終了しました。OKを押すと結果を表示します。");
        EXPECT_EQ(done.caption, "ミルカトスログ作成ソフト");
        EXPECT_EQ(done.style & (wxYES_NO | wxOK | wxCANCEL), wxOK | wxCANCEL);
        EXPECT_FALSE(done.style & wxCANCEL_DEFAULT);  // OK is the default
        EXPECT_TRUE(done.style & wxICON_INFORMATION);
        EXPECT_EQ(done.okLabel, "OK");
        EXPECT_EQ(done.cancelLabel, "キャンセル");
        // Then the icons the pages show from ../../_image/, which the temporary folder lacks.
        EXPECT_EQ(answers.messages[2].caption, "アイコンの書き込み");
        EXPECT_EQ(answers.messages[2].style & (wxYES_NO | wxOK | wxCANCEL), wxYES_NO);

        ExpectArchiveWritten();
        EXPECT_FALSE(wxIsBusy());  // the wait cursor is gone
        // Neither the finished run nor the hook's wxID_CANCEL for the result box may close the
        // main dialog; it has to stay open with its values for another run.
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_EQ(Text(*dialog, kIdForumName), m_forum);
        EXPECT_EQ(Text(*dialog, kIdRoomName), m_room);
        EXPECT_EQ(Text(*dialog, kIdOutputFolder), m_output.string());

        // The next run uses the same values again; No to the question changes nothing.
        answers.answers = {wxID_NO};
        testing::ClickOn(*dialog->FindWindow(kIdOk));
        // The list of messages is not cleared between the runs, so the second run's single
        // question makes four. The icon question does not come again, since No ends the run at the
        // first box.
        ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 4; }));
        EXPECT_EQ(answers.messages[3].caption, "削除の確認");
        ExpectArchiveWritten();
    });
    // The script's own code comes back, which shows that nothing the dialog did during the two
    // runs ended it.
    EXPECT_EQ(result, testing::kScriptEnded);
}

// A run started by a key would show in a message box or in the output folder.
void ExpectNoRunStarted(const CModalAnswers& answers, const std::filesystem::path& output) {
    // The text after << is evaluated just when the check has failed, and then the list is not
    // empty, so front() has an element to return.
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front().text;
    // The stale file is the sensitive sign: a run that was allowed to empty the folder would have
    // removed it before writing a page.
    EXPECT_EQ(ReadFile(output / "old.html"), "stale");
    EXPECT_FALSE(std::filesystem::exists(output / "index.html"));
}

// The choices are first moved away from the first buttons, so that a mnemonic which simply went to
// the start of its group would be noticed. The steps of each table build on one another: a step
// begins where the one before left the focus.
TEST_F(RunFromDialogTest, GroupMnemonicsLeadToTheCheckedButtonAndArrowsChangeTheChoice) {
    CModalAnswers answers;
    auto dialog = MakeDialog(CommandLine());
    RunModal(*dialog, [&] {
        dialog->CheckButton(kIdTreeYear, true);
        dialog->CheckButton(kIdMessageMonth, true);
        // Alt+T from a field, then the arrows: Down and Right on, Up and Left back, round the
        // ends; the button that gets the focus is the one checked.
        struct Step {
            int key;
            int modifiers;
            int focused;
        };
        // Traced: Alt+T finds year checked; Down gives month; Down wraps round to the first
        // button; Up wraps back to month; Left gives year; Right gives month. The message table
        // below starts with the tree group left on month.
        const Step kTreeSteps[] = {
            {'t', wxMOD_ALT, kIdTreeYear}, {WXK_DOWN, 0, kIdTreeMonth},
            {WXK_DOWN, 0, kIdTreeOne},     {WXK_UP, 0, kIdTreeMonth},
            {WXK_LEFT, 0, kIdTreeYear},    {WXK_RIGHT, 0, kIdTreeMonth},
        };
        for (const Step& step : kTreeSteps) {
            SCOPED_TRACE(step.key);
            testing::PressKey(step.key, step.modifiers);
            EXPECT_TRUE(FocusIs(*dialog, step.focused));
            // Compares the whole group at each step, so the newly focused button must be checked
            // and the one just left must be cleared.
            for (const int id : {kIdTreeOne, kIdTreeYear, kIdTreeMonth}) {
                EXPECT_EQ(dialog->IsButtonChecked(id), id == step.focused) << id;
            }
            // The other group keeps its choice while the arrows wrap round in this one.
            EXPECT_TRUE(dialog->IsButtonChecked(kIdMessageMonth));
        }
        // Alt+M likewise, from the focused default button and from a field.
        dialog->FindWindow(kIdOk)->SetFocus();
        // Traced: month, then Down to thread, Down round to the first button, and Up round to
        // thread again. Alt+M is sent here while the default button has the focus, a place where a
        // stray key press could start a run.
        const Step kMessageSteps[] = {
            {'m', wxMOD_ALT, kIdMessageMonth},
            {WXK_DOWN, 0, kIdMessageThread},
            {WXK_DOWN, 0, kIdMessageOne},
            {WXK_UP, 0, kIdMessageThread},
        };
        for (const Step& step : kMessageSteps) {
            SCOPED_TRACE(step.key);
            testing::PressKey(step.key, step.modifiers);
            EXPECT_TRUE(FocusIs(*dialog, step.focused));
            for (const int id :
                 {kIdMessageOne, kIdMessageYear, kIdMessageMonth, kIdMessageThread}) {
                EXPECT_EQ(dialog->IsButtonChecked(id), id == step.focused) << id;
            }
            EXPECT_TRUE(dialog->IsButtonChecked(kIdTreeMonth));
        }
        ASSERT_TRUE(testing::SaveScreenshot(*dialog, kScreenshots / "keyboard.png"));
        dialog->FindWindow(kIdOutputFolder)->SetFocus();
        // The capital letter with Shift must act like the small one. The focus goes to thread
        // because the steps above left that button checked.
        testing::PressKey('M', wxMOD_ALT | wxMOD_SHIFT);
        EXPECT_TRUE(FocusIs(*dialog, kIdMessageThread));
        // There is no event to wait for when nothing should happen, so the test gives an unwanted
        // run some time to show itself before it checks that there was none.
        testing::Settle(300);
        ExpectNoRunStarted(answers, m_output);
        // The choices are what a run reads.
        const ConvertParams params = ReadConvertParams(*dialog, *m_codec);
        // The modes are positions counted from 0 in their groups: month is the third tree button,
        // so 2, and thread the fourth message button, so 3.
        EXPECT_EQ(static_cast<int>(params.TreeMode), 2);
        EXPECT_EQ(static_cast<int>(params.MessageMode), 3);
    });
}

TEST_F(RunFromDialogTest, EveryMnemonicOfTheTemplateActsOnItsControlAndNoneStartsARun) {
    // Gives Alt+H a file to open: the help button looks for this name in the current directory,
    // which the fake shell reports as the temporary folder.
    std::ofstream(m_temp.Path() / "Quorvan.txt") << "help";
    CFakeDesktopShell shell;  // every chooser and the menu cancelled
    shell.currentDirectory = m_temp.Path().string();
    CModalAnswers answers;
    auto dialog = MakeDialog(CommandLine(), &shell);
    // A label leads to the field after it, a group box to its checked button; a push button is
    // pressed and the focus stays where it was: on the default button.
    struct Case {
        // One key and what it must lead to: the control that has the focus afterwards, and how
        // many calls of each kind the fake shell has recorded by then.
        char key;
        int focused;
        std::size_t fileChoosers, folderChoosers, menus, helps;
    };
    // A row without calls must move the focus; a row with a call must leave it on the default
    // button. The last key does neither, which shows that an Alt combination without an owner is
    // not taken for a press of the default button.
    constexpr Case kCases[] = {
        {'n', kIdForumName, 0, 0, 0, 0},  {'g', kIdForumGoName, 0, 0, 0, 0},
        {'b', kIdRoomNumber, 0, 0, 0, 0}, {'c', kIdRoomName, 0, 0, 0, 0},
        {'i', kIdLogPath, 0, 0, 0, 0},    {'d', kIdOutputFolder, 0, 0, 0, 0},
        {'t', kIdTreeOne, 0, 0, 0, 0},    {'m', kIdMessageOne, 0, 0, 0, 0},
        {'1', kIdOk, 1, 0, 0, 0},         {'2', kIdOk, 0, 1, 0, 0},
        {'f', kIdOk, 0, 0, 1, 0},         {'h', kIdOk, 0, 0, 0, 1},
        {'q', kIdOk, 0, 0, 0, 0},  // no control has it
    };
    const int result = RunModal(*dialog, [&] {
        for (const Case& row : kCases) {
            SCOPED_TRACE(row.key);
            // Wipes the records of the row before by assigning to the same object, since the
            // dialog was given its address. The assignment also resets the current directory to
            // the fake's default, so it has to be set again on the next line.
            shell = CFakeDesktopShell();
            shell.currentDirectory = m_temp.Path().string();
            dialog->FindWindow(kIdOk)->SetFocus();
            ASSERT_TRUE(FocusIs(*dialog, kIdOk));
            testing::PressKey(row.key, wxMOD_ALT);
            // Adds up the four kinds of call so that one condition fits every row. It cannot tell
            // one kind from another; the separate checks after the wait do that.
            const auto acted = [&] {
                return wxWindow::FindFocus() == dialog->FindWindow(row.focused) &&
                       shell.fileRequests.size() + shell.folderStarts.size() + shell.menus.size() +
                               shell.opened.size() ==
                           row.fileChoosers + row.folderChoosers + row.menus + row.helps;
            };
            // The result is left unused on purpose: after a timeout the checks below say which
            // part is wrong.
            testing::PumpUntil(acted, 2000);
            testing::Settle(100);  // nothing more comes of the key
            EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(row.focused));
            EXPECT_EQ(shell.fileRequests.size(), row.fileChoosers);
            EXPECT_EQ(shell.folderStarts.size(), row.folderChoosers);
            EXPECT_EQ(shell.menus.size(), row.menus);
            EXPECT_EQ(shell.opened.size(), row.helps);
            ExpectNoRunStarted(answers, m_output);
        }
        // Alt+X is button 2: the dialog ends, as with Esc.
        testing::PressKey('x', wxMOD_ALT);
        // Waits for the dialog to end by itself. If the script returned while it was still modal,
        // RunModal would end it with kScriptEnded and hide the result tested below.
        testing::PumpUntil([&] { return !dialog->IsModal(); });
    });
    EXPECT_EQ(result, wxID_CANCEL);
    ExpectNoRunStarted(answers, m_output);
}

// Each failure box keeps its text and says, on a line of its own, the path and the system's
// reason.
TEST_F(RunFromDialogTest, AFailureIsShownUnderTheApplicationsNameWithThePathAndTheReason) {
    // Two paths that fail at different stages: this log cannot be opened for reading, while the
    // folder below has a missing parent, so the first page written there cannot be created.
    const std::string missingLog = (m_temp.Path() / "missing.log").string();
    const std::string missingFolder = (m_temp.Path() / "missing" / "out").string();
    struct Case {
        std::string log;
        std::string output;
        std::string text;  // the box's whole text
    };
    // The expected text is the program's message, a line break, then the path and the system's
    // reason. In the second case the path is that of mes.html, the file being opened, and not just
    // the folder.
    const Case cases[] = {
        {missingLog, m_output.string(),
         "入力用のファイルがオープンできません。\n" + missingLog + ": No such file or directory"},
        {(m_golden / "input.log").string(), missingFolder,
         "出力用のファイルのオープンに失敗しました。\n" + missingFolder +
             "/mes.html: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh hook for each case, so the count of messages starts from zero again.
        CModalAnswers answers;
        auto dialog = MakeDialog("\"\" \"\" \"\" \"\" \"" + c.log + "\" \"" + c.output + "\"");
        RunModal(*dialog, [&] {
            testing::ClickOn(*dialog->FindWindow(kIdOk));
            ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 1; }));
            EXPECT_EQ(answers.messages[0].text, c.text);
            EXPECT_EQ(answers.messages[0].caption, "Quorvan");
            EXPECT_EQ(answers.messages[0].style & (wxYES_NO | wxOK | wxCANCEL), wxOK);
            // In the first case this is the chosen output folder, so a log that cannot be read
            // must stop the run before anything in the folder is deleted.
            EXPECT_TRUE(std::filesystem::exists(m_output / "old.html"));
            EXPECT_FALSE(wxIsBusy());
        });
    }
}

// Both ways must give wxID_CANCEL. A key or click without effect would show as kScriptEnded, the
// code RunModal uses for a dialog that is still open when its script returns.
TEST_F(LogDialogTest, EscEndsTheDialogAsButton2Does) {
    auto dialog = MakeDialog("\"forum\"");
    EXPECT_EQ(RunModal(*dialog, [] { testing::PressKey(WXK_ESCAPE); }), wxID_CANCEL);
    auto again = MakeDialog("");
    EXPECT_EQ(RunModal(*again, [&] { testing::ClickOn(*again->FindWindow(kIdCancel)); }),
              wxID_CANCEL);
}

// The fake shell returns 16 as if the user had picked that item, and the hook receives the about
// box in place of the screen. Its type is checked inside onOther because the recorded pointer is
// good just while the box is being shown.
TEST_F(LogDialogTest, RightClickOffersTheAboutItemAsCommand16) {
    CFakeDesktopShell shell;
    shell.menuAnswer = 16;
    CModalAnswers answers;
    answers.onOther = [](wxDialog& shown) { EXPECT_NE(dynamic_cast<CAboutDlg*>(&shown), nullptr); };
    auto dialog = MakeDialog("", &shell);
    RunModal(*dialog, [&] {
        // A spot of the dialog itself, above the first label.
        testing::ClickAt(dialog->ClientToScreen(dialog->ConvertDialogToPixels(wxPoint(3, 3))),
                         wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(testing::PumpUntil([&] { return !shell.menus.empty(); }));
        ASSERT_EQ(shell.menus[0].size(), 1u);
        EXPECT_EQ(shell.menus[0][0].command, 16);
        EXPECT_EQ(shell.menus[0][0].text, "ﾊﾞｰｼﾞｮﾝ情報(Quorvan) (&A)...");
        EXPECT_TRUE(testing::PumpUntil([&] { return answers.others.size() == 1; }));

        // The command's lowest four bits are the system's flags.
        for (const int command : {0, 15, 16, 17, 23, 31, 32, 0xF060}) {
            // With the low four bits masked off, 16, 17, 23 and 31 all become 16 and open the box,
            // while 0 and 15 become 0 and 32 stays 32, so they open nothing.
            SCOPED_TRACE(command);
            // Emptied on each pass so that the size below counts the boxes of this command alone.
            answers.others.clear();
            dialog->OnSysCommand(command, 0);
            EXPECT_EQ(answers.others.size(), command >= 16 && command <= 31 ? 1u : 0u);
        }
    });
}

// The about box by keyboard: Menu or Shift+F10 on a button opens the dialog's menu; in a field
// they are the field's own.
TEST_F(LogDialogTest, MenuOrShiftF10OnAButtonOffersTheAboutItem) {
    CFakeDesktopShell shell;
    shell.menuAnswer = 16;
    CModalAnswers answers;
    auto dialog = MakeDialog("", &shell);
    RunModal(*dialog, [&] {
        // The number of boxes expected so far. The records are kept from one key to the next, so
        // each key must add exactly one menu and one about box.
        int shown = 0;
        for (const bool menuKey : {false, true}) {
            SCOPED_TRACE(menuKey ? "Menu" : "Shift+F10");
            dialog->FindWindow(kIdHelp)->SetFocus();
            testing::Settle(50);
            if (menuKey) {
                testing::PressKey(WXK_MENU);
            } else {
                testing::PressKey(WXK_F10, wxMOD_SHIFT);
            }
            ++shown;
            ASSERT_TRUE(testing::PumpUntil(
                [&] { return shell.menus.size() == static_cast<std::size_t>(shown); }));
            EXPECT_EQ(shell.menus.back()[0].command, 16);
            EXPECT_TRUE(testing::PumpUntil(
                [&] { return answers.others.size() == static_cast<std::size_t>(shown); }));
        }
        // In a text field the same key belongs to the field, so the fake shell must not be asked
        // for a menu this time.
        dialog->FindWindow(kIdForumName)->SetFocus();
        testing::Settle(50);
        testing::PressKey(WXK_F10, wxMOD_SHIFT);
        testing::Settle(300);
        testing::PressKey(WXK_ESCAPE);  // the field's own menu
        testing::Settle(100);
        // One menu for each of the two keys on the button and none from the field.
        EXPECT_EQ(shell.menus.size(), 2u);
    });
}

// The icon has width 0, so ExpectLayout compares its place but not its size; the about box test
// checks that separately. The rows follow the order of the box's children, as in the main
// template.
const ExpectedControl kAboutTemplate[] = {
    {-1, wxCLASSINFO(wxStaticBitmap), "", 7, 7, 0, 0},
    {-1, kLabel, "Quorvan Version 0.1", 40, 10, 119, 8},
    {-1, kLabel, "テキスト形式ログ → HTML形式ログ", 40, 25, 126, 8},
    {1, kButton, "OK", 179, 7, 32, 14},
    {-1, kLabel, "Linux版 (GTK 3)", 40, 41, 73, 8},
};

TEST_F(LogDialogTest, AboutBoxShowsTheIconAndVersionAndClosesWithEsc) {
    CAboutDlg about(nullptr, *m_codec);
    const int result = RunModal(about, [&] {
        EXPECT_EQ(about.GetTitle().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報 Quorvan");
        EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(218, 69)));
        ExpectLayout(about, std::begin(kAboutTemplate), std::end(kAboutTemplate));
        // The icon is the first child, as in the first row of the table; its size is in pixels and
        // does not scale with the font as the other controls do.
        EXPECT_EQ(about.GetChildren().front()->GetSize(), wxSize(32, 32));  // the icon's own size
        ASSERT_TRUE(testing::SaveScreenshot(about, kScreenshots / "about.png"));
        testing::PressKey(WXK_ESCAPE);
        // Without this wait RunModal could end the box itself and return kScriptEnded in place of
        // the box's own result.
        testing::PumpUntil([&] { return !about.IsModal(); });
    });
    // Esc gives the number of the OK button here, unlike in the main dialog, where it gives
    // wxID_CANCEL.
    EXPECT_EQ(result, kIdOk);
}

// Saves the parameters to a shortcut file, clears the dialog and loads the file again, so that
// both directions are tested against each other. The start values use modes 2 and 1, neither of
// which is the initial 0; a load that skipped the modes would leave the first buttons checked.
TEST_F(LogDialogTest, ShortcutMenuSavesAndLoadsThroughTheSeams) {
    CTempFolder temp;
    CFakeDesktopShell shell;
    shell.currentDirectory = temp.Path().string();
    CModalAnswers answers;
    auto dialog = MakeDialog(
        "\"趣味の部屋\" \"FABCDE\" \"12\" \"雑談\" \"/log/room12.txt\" \"/web/12/\" \"2\" \"1\"",
        &shell);
    RunModal(*dialog, [&] {
        wxWindow& button = *dialog->FindWindow(kIdShortcutMenu);
        // Command 1 saves and command 2, used further down, loads. The fake returns the number as
        // if the item had been picked.
        shell.menuAnswer = 1;
        testing::ClickOn(button);
        ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 1; }));
        // The menu hangs from the button's bottom-left corner.
        const wxRect rect = button.GetScreenRect();
        // Checked as screen coordinates: the menu's top-left corner is the button's left edge and
        // the pixel just below its last row, y + height.
        ASSERT_EQ(shell.menuPoints.size(), 1u);
        EXPECT_EQ(shell.menuPoints[0].x, rect.x);
        EXPECT_EQ(shell.menuPoints[0].y, rect.y + rect.height);
        EXPECT_EQ(shell.menus[0][0].text, "現在のパラメータでショートカットを作成！(&S)");
        EXPECT_EQ(shell.menus[0][2].text, "ショートカットからパラメータを読み込み(&L)...");

        // The name is made from the GO name and the room number, FABCDE and 12 in this dialog.
        const std::string file = "HTML形式ログ作成 - FABCDE_12.lnk";
        EXPECT_EQ(answers.messages[0].caption, "ショートカット作成");
        EXPECT_EQ(answers.messages[0].text,
                  temp.Path().string() + "に、" + file + " を作成しました。");
        ASSERT_TRUE(std::filesystem::exists(temp.Path() / file));

        // Loading it back restores every field and both groups.
        ApplyParamString(*dialog, "", *m_codec);
        shell.menuAnswer = 2;
        // Set just before the click, because an empty chosenFile would count as a cancelled
        // chooser and leave the cleared fields as they are.
        shell.chosenFile = (temp.Path() / file).string();
        testing::ClickOn(button);
        ASSERT_TRUE(testing::PumpUntil([&] { return shell.fileRequests.size() == 1; }));
        EXPECT_EQ(Text(*dialog, kIdForumName), "趣味の部屋");
        EXPECT_EQ(Text(*dialog, kIdOutputFolder), "/web/12/");
        EXPECT_TRUE(dialog->IsButtonChecked(kIdTreeMonth));
        EXPECT_TRUE(dialog->IsButtonChecked(kIdMessageYear));
    });
}

// Presses each browse button twice, first with no answer from the fake, which stands for Cancel,
// and then with a path. The old values make it visible that a cancelled chooser does not blank its
// field.
TEST_F(LogDialogTest, ChoosersFillTheirFieldsAndCancelLeavesThem) {
    CFakeDesktopShell shell;
    shell.currentDirectory = "/home/user/logs";
    auto dialog = MakeDialog("\"\" \"\" \"\" \"\" \"/old/log.txt\" \"/old/out/\"", &shell);
    RunModal(*dialog, [&] {
        testing::ClickOn(*dialog->FindWindow(kIdBrowseInput));  // cancelled
        ASSERT_TRUE(testing::PumpUntil([&] { return shell.fileRequests.size() == 1; }));
        EXPECT_EQ(Text(*dialog, kIdLogPath), "/old/log.txt");
        // A reference into the fake's list, which the next chooser call extends and may move. It
        // is last used before the second click.
        const OpenFileRequest& request = shell.fileRequests[0];
        EXPECT_EQ(request.title, "入力用テキスト形式ログファイルの指定");
        EXPECT_EQ(request.filterDescription, "すべてのファイル (*.*)");
        EXPECT_EQ(request.filterPattern, "*");  // every file, also one without an extension
        EXPECT_EQ(request.initialDirectory, ".");
        EXPECT_TRUE(request.flags & kOpenFileMustExist);

        shell.chosenFile = "/home/user/logs/room 12.log";
        testing::ClickOn(*dialog->FindWindow(kIdBrowseInput));
        EXPECT_TRUE(testing::PumpUntil(
            [&] { return Text(*dialog, kIdLogPath) == "/home/user/logs/room 12.log"; }));

        testing::ClickOn(*dialog->FindWindow(kIdBrowseOutput));  // cancelled
        ASSERT_TRUE(testing::PumpUntil([&] { return shell.folderStarts.size() == 1; }));
        EXPECT_EQ(Text(*dialog, kIdOutputFolder), "/old/out/");
        // The folder chooser starts in the current directory, not in the folder that the field
        // already names.
        EXPECT_EQ(shell.folderStarts[0], "/home/user/logs");
        EXPECT_EQ(shell.folderTitles[0], "出力先フォルダの指定");

        // Given without a slash at the end, while the field must show "/srv/web/12/": the dialog
        // adds the separator to a chosen folder.
        shell.chosenFolder = "/srv/web/12";
        testing::ClickOn(*dialog->FindWindow(kIdBrowseOutput));
        EXPECT_TRUE(
            testing::PumpUntil([&] { return Text(*dialog, kIdOutputFolder) == "/srv/web/12/"; }));
    });
}

// The fake shell records the path in place of opening it, so the test sees the full name that the
// dialog built from the current directory and the file name.
TEST_F(LogDialogTest, HelpOpensTheHelpFileOfTheCurrentDirectory) {
    CTempFolder temp;
    std::ofstream(temp.Path() / "Quorvan.txt") << "help";
    CFakeDesktopShell shell;
    shell.currentDirectory = temp.Path().string();
    auto dialog = MakeDialog("", &shell);
    RunModal(*dialog, [&] {
        testing::ClickOn(*dialog->FindWindow(kIdHelp));
        ASSERT_TRUE(testing::PumpUntil([&] { return shell.opened.size() == 1; }));
        EXPECT_EQ(shell.opened[0], (temp.Path() / "Quorvan.txt").string());
    });
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

// The English catalog as the build tree holds it, made the process's for one test: the dialog
// under any locale that is not Japanese.
class CEnglishCatalog {
  public:
    // Installs the catalog for the whole process, so the object has to be created before the
    // dialog under test. A constructor cannot use ASSERT, so the outcome goes into `loaded`, which
    // the test must check before anything else.
    CEnglishCatalog() {
        const std::string bytes = test::ReadFile(std::filesystem::path(QUORVAN_BINARY_DIR) /
                                                 "share/locale/en/LC_MESSAGES/quorvan.mo");
        CMessageCatalog catalog;
        // The size is read before the catalog is moved away on the next line. An empty catalog
        // counts as not loaded, since the texts would then stay Japanese and the later failures
        // would hide the cause.
        loaded = catalog.Parse(bytes) && catalog.Size() > 0;
        UseMessageCatalog(std::move(catalog));
    }
    // Puts an empty catalog back, also when a test stops early, so that the tests that follow find
    // the Japanese texts again.
    ~CEnglishCatalog() { UseMessageCatalog(CMessageCatalog{}); }
    bool loaded = false;
};

// A control's text without its mnemonic mark, as it is drawn.
wxString Drawn(const wxString& label) {
    // For example "Shortcut (&F)▼" becomes "Shortcut (F)▼"; with the '&' counted, the text would
    // measure wider than it is drawn.
    return wxControl::RemoveMnemonics(label);
}

// The template's sizes were laid out for the Japanese texts, so each English text has to fit the
// same control. The log path names a missing file so that a run ends at once in a failure box,
// whose language can then be checked.
TEST_F(RunFromDialogTest, UnderAnEnglishLocaleTheDialogAndItsBoxesSpeakEnglishAndFit) {
    const CEnglishCatalog english;
    ASSERT_TRUE(english.loaded);
    const std::string missingLog = (m_temp.Path() / "missing.log").string();
    CModalAnswers answers;
    auto dialog =
        MakeDialog("\"F\" \"G\" \"1\" \"R\" \"" + missingLog + "\" \"" + m_output.string() + "\"");
    RunModal(*dialog, [&] {
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "Mirukatosu HTML Log Maker");
        struct Label {
            int id;
            const char* text;
        };
        const Label labels[] = {
            {kIdBrowseInput, "&1 Find..."},      {kIdBrowseOutput, "&2 Find..."},
            {kIdTreeOne, "One (tree.html)"},     {kIdMessageThread, "Per thread (xNNNNN.html)"},
            {kIdOk, "Create HTML log!"},         {kIdCancel, "E&xit"},
            {kIdShortcutMenu, "Shortcut (&F)▼"}, {kIdHelp, "&Help"},
        };
        for (const Label& label : labels) {
            SCOPED_TRACE(label.text);
            // Compared with the mnemonic marks, as each translation carries its own access key.
            EXPECT_EQ(dialog->FindWindow(label.id)->GetLabel().utf8_string(), label.text);
        }
        // Every text fits the field the template gives it (a radio button's text beside its
        // indicator, a button's inside its frame).
        std::vector<std::string> seen;
        for (wxWindow* child : dialog->GetChildren()) {
            const wxString label = child->GetLabel();
            // Edit fields show the user's values and not texts of the program; controls without a
            // text, such as an icon, have nothing to measure.
            if (label.empty() || dynamic_cast<wxTextCtrl*>(child) != nullptr) {
                continue;
            }
            seen.push_back(label.utf8_string());
            SCOPED_TRACE(label.utf8_string());
            // Measured by the control itself, so with the font it draws with.
            const int text = child->GetTextExtent(Drawn(label)).x;
            const int room = child->GetSize().x;
            if (dynamic_cast<wxRadioButton*>(child) != nullptr) {
                // 20 pixels are set aside for the round indicator and its gap; the push buttons
                // below get 8 for both sides of the frame. Group boxes are left out of the width
                // check but still go through the character check.
                EXPECT_LE(text + 20, room);
            } else if (dynamic_cast<wxButton*>(child) != nullptr) {
                EXPECT_LE(text + 8, room);
            } else if (dynamic_cast<wxStaticBox*>(child) == nullptr) {
                EXPECT_LE(text, room);
            }
            // No Japanese is left: every character is ASCII but the arrows.
            for (const wxUniChar c : Drawn(label)) {
                // Anything from 0x80 up counts as untranslated except ▼ (0x25bc), which the
                // shortcut button carries, and → (0x2192).
                EXPECT_TRUE(c < 0x80 || c == 0x25bc || c == 0x2192) << label.utf8_string();
            }
        }
        // Keeps the loop from passing because it found nothing to check. The template has 27
        // controls, 6 of them edit fields, which leaves 21 with a text.
        EXPECT_GE(seen.size(), 20u);
        ASSERT_TRUE(testing::SaveScreenshot(*dialog, kScreenshots / "dialog-en.png"));

        // Enter starts the run; its failure box speaks English, the path and reason as given.
        dialog->FindWindow(kIdForumName)->SetFocus();
        testing::Settle(50);
        testing::PressKey(WXK_RETURN);
        ASSERT_TRUE(testing::PumpUntil([&] { return answers.messages.size() == 1; }));
        // The first line comes from the catalog; the path and the system's reason after it are not
        // translated.
        EXPECT_EQ(answers.messages[0].text, "The input file cannot be opened.\n" + missingLog +
                                                ": No such file or directory");
        EXPECT_EQ(answers.messages[0].caption, "Quorvan");
    });
}

// The about box in English too.
TEST_F(LogDialogTest, UnderAnEnglishLocaleTheAboutBoxSpeaksEnglish) {
    // Declared before the box, so the catalog is in place when its texts are made and is taken
    // back after the box is gone.
    const CEnglishCatalog english;
    ASSERT_TRUE(english.loaded);
    CAboutDlg about(nullptr, *m_codec);
    RunModal(about, [&] {
        EXPECT_EQ(about.GetTitle().utf8_string(), "About Quorvan");
        ASSERT_TRUE(testing::SaveScreenshot(about, kScreenshots / "about-en.png"));
    });
}

}  // namespace
}  // namespace quorvan
