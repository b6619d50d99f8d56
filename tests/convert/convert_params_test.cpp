#include <gtest/gtest.h>

#include <string>

#include "convert/convert_params.h"
#include "convert/output_path.h"
#include "platform/fake/fake_dialog_controls.h"

namespace quorvan {
namespace {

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
        FakeDialogControls controls;
        for (int id : c.checked) {
            controls.CheckButton(id, true);
        }
        const ConvertParams params = ReadConvertParams(controls);
        SCOPED_TRACE(::testing::Message() << c.treeMode << "/" << c.messageMode);
        EXPECT_EQ(params.TreeMode, c.treeMode);
        EXPECT_EQ(params.MessageMode, c.messageMode);
    }
}

TEST(ReadConvertParams, FieldsComeFromTheirControlsCutToTheirCapacity) {
    FakeDialogControls controls;
    controls.SetItemText(1007, std::string(200, 'f'));
    controls.SetItemText(1010, std::string(100, 'g'));
    controls.SetItemText(1008, "12");
    // 43 three-byte characters are 129 bytes; the cut keeps 42 of them (126 bytes).
    std::string room;
    for (int i = 0; i < 43; ++i) {
        room += "\xe9\x9b\x91";  // 雑
    }
    controls.SetItemText(1009, room);
    controls.SetItemText(1005, "/logs/room 12.txt");
    controls.SetItemText(1003, "/web/log/");
    const ConvertParams params = ReadConvertParams(controls);
    EXPECT_EQ(params.ForumName, std::string(127, 'f'));
    EXPECT_EQ(params.ForumGoName, std::string(79, 'g'));
    EXPECT_EQ(params.RoomNumber, "12");
    EXPECT_EQ(params.RoomName, room.substr(0, 126));
    EXPECT_EQ(params.LogPath, "/logs/room 12.txt");
    EXPECT_EQ(params.OutputFolder, "/web/log/");
}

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

TEST(FindLastSeparator, StepsOverDoubleByteCharactersOnlyInAnsiPaths) {
    EXPECT_EQ(FindLastSeparator("C:\\\x95\x5cx", PathStyle::kWindowsAnsi), 2u);
    EXPECT_EQ(FindLastSeparator("a/b\x95/", PathStyle::kPosix), 4u);
    EXPECT_EQ(FindLastSeparator("abc", PathStyle::kWindowsAnsi), std::string::npos);
}

TEST(OutputPath, RefusesPrefixesThatCannotHoldTheLongestName) {
    EXPECT_TRUE(OutputPath::Fits(std::string(kPathCapacity - 12, 'a')));
    EXPECT_FALSE(OutputPath::Fits(std::string(kPathCapacity - 11, 'a')));

    OutputPath path("/out/");
    EXPECT_EQ(path.SetName("x00123.html"), "/out/x00123.html");
    EXPECT_EQ(path.SetName("mes.html"), "/out/mes.html");
    EXPECT_EQ(path.Prefix(), "/out/");
}

}  // namespace
}  // namespace quorvan
