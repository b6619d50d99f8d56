/*
 * Checks how ReadConvertParams turns a dialog's buttons and texts into ConvertParams, and how the
 * output folder and file names are then joined into paths. Each test fills a fake dialog by
 * control id, reads it once and compares the resulting fields. Names are limited by their length
 * in Shift-JIS although the texts are given in UTF-8, so the expected cuts follow the converted
 * bytes. The path tests need no dialog: they compare separators and prefixes directly, in the
 * POSIX and the Windows style.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "convert/convert_params.h"
#include "html/output_path.h"
#include "platform/fake/fake_dialog_controls.h"
#include "platform/posix/iconv_text_codec.h"

namespace quorvan {
namespace {

// The codec is built on the first call and owned by the static, so the returned reference stays
// valid for all the tests that share it.
const TextCodec& Utf8Codec() {
    static const std::unique_ptr<CIconvTextCodec> codec = CIconvTextCodec::Create();
    return *codec;
}

// `count` is in copies, not bytes: 43 copies of a three-byte character give 129 bytes. Zero or
// less gives an empty string.
std::string Repeat(std::string_view text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

// Ids 1012 to 1014 form the tree group and 1015 to 1018 the message group; a mode is the position
// of its button in the group. With nothing checked the result is 2 and 3, the same as with 1014
// and 1018 checked, so the last button needs no test of its own.
TEST(ReadConvertParams, RadioGroupsAreReadInOrderAndTheLastButtonIsNeverTested) {
    struct Case {
        std::initializer_list<int> checked;
        int treeMode;
        int messageMode;
    };
    const Case cases[] = {
        {{1012, 1015}, 0, 0},
        {{1013, 1016}, 1, 1},
        {{1014, 1017}, 2, 2},
        {{1014, 1018}, 2, 3},
        {{}, 2, 3},                        // nothing checked: the last mode of each group
        {{1012, 1013, 1015, 1016}, 0, 0},  // the first checked button in order wins
        {{1013, 1014, 1017, 1018}, 1, 2},
    };
    for (const Case& c : cases) {
        // New controls for each case, so that no button stays checked from the case before.
        CFakeDialogControls controls;
        for (int id : c.checked) {
            controls.CheckButton(id, true);
        }
        const ConvertParams params = ReadConvertParams(controls, Utf8Codec());
        SCOPED_TRACE(::testing::Message() << c.treeMode << "/" << c.messageMode);
        EXPECT_EQ(static_cast<int>(params.TreeMode), c.treeMode);
        EXPECT_EQ(static_cast<int>(params.MessageMode), c.messageMode);
    }
}

// Every control gets a different text, so two fields read from each other's control would fail
// here. 200 letters are cut to 127 for the forum name, and 100 to 79 for the GO name.
TEST(ReadConvertParams, FieldsComeFromTheirControlsCutToTheirCapacity) {
    CFakeDialogControls controls;
    controls.SetItemText(1007, std::string(200, 'f'));
    controls.SetItemText(1010, std::string(100, 'g'));
    controls.SetItemText(1008, "12");
    // 43 characters of two bytes in Shift-JIS are 86 bytes (129 in UTF-8): all of them fit.
    const std::string room = Repeat("\xe9\x9b\x91", 43);  // 雑
    controls.SetItemText(1009, room);
    controls.SetItemText(1005, "/logs/room 12.txt");
    controls.SetItemText(1003, "/web/log/");
    const ConvertParams params = ReadConvertParams(controls, Utf8Codec());
    EXPECT_EQ(params.ForumName, std::string(127, 'f'));
    EXPECT_EQ(params.ForumGoName, std::string(79, 'g'));
    EXPECT_EQ(params.RoomNumber, "12");
    EXPECT_EQ(params.RoomName, room);
    EXPECT_EQ(params.LogPath, "/logs/room 12.txt");
    EXPECT_EQ(params.OutputFolder, "/web/log/");
}

// The forum and room names hold 127 bytes, the GO name and room number 79. Only whole characters
// are kept: 63 of two bytes make 126, and a 64th would need 128. The face counts as its nine-byte
// reference, so it fits after 118 letters (127) but is dropped entirely after 119 (128).
TEST(ReadConvertParams, NamesAreCutByTheirLengthInShiftJis) {
    const std::string a = "\xe3\x81\x82";         // あ: 2 bytes in Shift-JIS, 3 in UTF-8
    const std::string halfKana = "\xef\xbd\xb1";  // ｱ: 1 byte in Shift-JIS, 3 in UTF-8
    const std::string face = "\xf0\x9f\x98\x80";  // 😀: no Shift-JIS form, "&#128512;"
    struct Case {
        const char* what;
        int id;
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"50 x あ: 100 bytes", 1007, Repeat(a, 50), Repeat(a, 50)},
        {"64 x あ: 128 bytes, 63 kept", 1007, Repeat(a, 64), Repeat(a, 63)},
        {"あ across the 127th byte is left out whole", 1009, std::string(126, 'r') + a + "x",
         std::string(126, 'r')},
        {"exactly 127 bytes", 1009, "r" + Repeat(a, 63), "r" + Repeat(a, 63)},
        {"128 half-width kana: 384 bytes of UTF-8, 127 kept", 1007, Repeat(halfKana, 128),
         Repeat(halfKana, 127)},
        {"the GO name holds 79 bytes", 1010, Repeat(a, 40), Repeat(a, 39)},
        {"the room number holds 79 bytes", 1008, std::string(80, '1'), std::string(79, '1')},
        {"a reference counts its 9 bytes", 1007, std::string(118, 'f') + face,
         std::string(118, 'f') + face},
        {"a reference is never split", 1007, std::string(119, 'f') + face, std::string(119, 'f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeDialogControls controls;
        controls.SetItemText(c.id, c.given);
        const ConvertParams params = ReadConvertParams(controls, Utf8Codec());
        // Any id other than the three named here reads RoomNumber, so a case for another control
        // needs its own branch.
        const std::string& kept = c.id == 1007   ? params.ForumName
                                  : c.id == 1009 ? params.RoomName
                                  : c.id == 1010 ? params.ForumGoName
                                                 : params.RoomNumber;
        EXPECT_EQ(kept, c.kept);
    }
    // The paths keep their native bytes: 120 characters of あ are 360 bytes.
    CFakeDialogControls controls;
    controls.SetItemText(1003, "/" + Repeat(a, 120) + "/");
    controls.SetItemText(1005, "/" + Repeat(a, 120) + ".log");
    const ConvertParams params = ReadConvertParams(controls, Utf8Codec());
    EXPECT_EQ(params.OutputFolder, "/" + Repeat(a, 120) + "/");
    EXPECT_EQ(params.LogPath, "/" + Repeat(a, 120) + ".log");
}

// A separator already there is kept and not doubled, which is why "/" stays as it is. In the ANSI
// style a 0x5C byte counts as a separator only when it is not the second byte of a character.
TEST(FolderPrefix, EndsInExactlyOneSeparator) {
    struct Case {
        const char* folder;
        PathStyle style;
        const char* prefix;
    };
    const Case cases[] = {
        {"/web/log", PathStyle::kPosix, "/web/log/"},
        {"/web/log/", PathStyle::kPosix, "/web/log/"},
        {"/", PathStyle::kPosix, "/"},
        {"log", PathStyle::kPosix, "log/"},
        {"C:\\web\\log", PathStyle::kWindowsAnsi, "C:\\web\\log\\"},
        {"C:\\web\\log\\", PathStyle::kWindowsAnsi, "C:\\web\\log\\"},
        // 表 is 0x95 0x5C: its second byte is no backslash, so one is appended.
        {"C:\\web\\\x95\x5c", PathStyle::kWindowsAnsi, "C:\\web\\\x95\x5c\\"},
        {"C:\\web\\\x95\x5c\\", PathStyle::kWindowsAnsi, "C:\\web\\\x95\x5c\\"},
        // A lead byte at the very end has no trail byte; the scan stops there.
        {"C:\\a\x95", PathStyle::kWindowsAnsi, "C:\\a\x95\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(FolderPrefix(c.folder, c.style), c.prefix);
    }
}

// Results are byte offsets. In the first path the 0x5C at offset 4 belongs to the character begun
// at 3, so the backslash at 2 is the last separator. In a POSIX path 0x95 is an ordinary byte, and
// the slash after it is found at 4.
TEST(FindLastSeparator, StepsOverDoubleByteCharactersOnlyInAnsiPaths) {
    EXPECT_EQ(FindLastSeparator("C:\\\x95\x5cx", PathStyle::kWindowsAnsi), 2u);
    EXPECT_EQ(FindLastSeparator("a/b\x95/", PathStyle::kPosix), 4u);
    EXPECT_EQ(FindLastSeparator("abc", PathStyle::kWindowsAnsi), std::string::npos);
}

// A name such as x00123.html has 11 characters, so a prefix must leave 12 bytes of the capacity:
// the name and one more.
TEST(OutputPath, RefusesPrefixesThatCannotHoldTheLongestName) {
    EXPECT_TRUE(OutputPath::Fits(std::string(kPathCapacity - 12, 'a')));
    EXPECT_FALSE(OutputPath::Fits(std::string(kPathCapacity - 11, 'a')));

    OutputPath path("/out/");
    EXPECT_EQ(path.SetName("x00123.html"), "/out/x00123.html");
    // The second name is shorter than the first, so anything left over from the longer one would
    // show. Setting a name replaces the one before and leaves the prefix alone.
    EXPECT_EQ(path.SetName("mes.html"), "/out/mes.html");
    EXPECT_EQ(path.Prefix(), "/out/");
}

}  // namespace
}  // namespace quorvan
