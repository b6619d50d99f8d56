/*
 * Checks both directions between a dialog's controls and one line of text: BuildParamString writes
 * six quoted texts and two quoted digits, and ApplyParamString reads such a line by the token rule
 * and sets the controls. The token rule and the digit reader are checked alone first, then
 * applying, then building, and last the two together. Fake controls keyed by item id take the
 * dialog's place, and an id is tied to its position in the string. The codec matters where a token
 * is cut or where bytes change encoding.
 */
#include "params/param_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_dialog_controls.h"
#include "tests/support/test_codecs.h"

namespace quorvan {
namespace {

// Listed in string order, which is not numeric order: the first token belongs to 1007 and the
// sixth to 1003. The digits of the two button groups follow as positions 7 and 8.
constexpr int kTextIds[] = {1007, 1010, 1008, 1009, 1005, 1003};

// The worked example's parameter string in CP932 (80 bytes):
// "趣味の部屋" "FABCDE" "12" "雑談" "C:\log\room12.txt" "C:\web\hobby\12\" "1" "3"
constexpr std::string_view kWorkedExampleCp932 =
    "\"\x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae\" \"FABCDE\" \"12\" \"\x8eG\x92k\" "
    "\"C:\\log\\room12.txt\" \"C:\\web\\hobby\\12\\\" \"1\" \"3\"";
constexpr std::string_view kHobbyRoomCp932 =
    "\x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae";        // 趣味の部屋
// A CP932 character may end in an ASCII byte: here 0x8e and the byte of 'G' form one character.
constexpr std::string_view kChatCp932 = "\x8eG\x92k";  // 雑談

// Takes the view by value because each NextParamToken call moves its front forward. The loop ends
// only because a call on non-empty text consumes something, and spaces behind a token must go with
// it, or "GO  " would yield a further empty token.
std::vector<std::string> AllTokens(std::string_view text, const TextCodec& codec) {
    std::vector<std::string> tokens;
    while (!text.empty()) {
        tokens.push_back(NextParamToken(text, codec));
    }
    return tokens;
}

std::vector<int> CheckedButtons(const CFakeDialogControls& controls) {
    std::vector<int> checked;
    // 1012 to 1014 form one group of three buttons, 1015 to 1018 one of four. The result is
    // ascending, so expected lists must be written in that order.
    for (int id = 1012; id <= 1018; ++id) {
        if (controls.IsButtonChecked(id)) {
            checked.push_back(id);
        }
    }
    return checked;
}

void FillWorkedExample(CFakeDialogControls& controls, std::string_view forum,
                       std::string_view room) {
    controls.texts = {{1007, std::string(forum)},
                      {1010, "FABCDE"},
                      {1008, "12"},
                      {1009, std::string(room)},
                      {1005, "C:\\log\\room12.txt"},
                      {1003, "C:\\web\\hobby\\12\\"}};
    // 1013 is one past its group's first button and 1018 is three past its own, hence the final
    // "1" "3".
    controls.checks = {{1013, true}, {1018, true}};
}

TEST(NextParamToken, TokenRule) {
    const test::CUtf8TestCodec codec;
    struct Case {
        std::string_view input;
        std::vector<std::string> tokens;
    };
    // A quote has a meaning only as a token's first byte or as the end of a token that began with
    // one. In the row a"b c" the first token therefore runs on past the quote and stops at the
    // space.
    const Case cases[] = {
        {"", {}},
        {"   ", {""}},                        // spaces alone: one empty token
        {"  forum   GO  ", {"forum", "GO"}},  // leading, repeated, trailing spaces
        {"a\tb c", {"a\tb", "c"}},            // only the space separates
        {"\"  with spaces  \" x", {"  with spaces  ", "x"}},
        {"\"\" \"\" x", {"", "", "x"}},  // empty quoted tokens
        {"a\"b c\"", {"a\"b", "c\""}},   // a quote inside a token is text
        {"\"ab\"cd", {"ab", "cd"}},      // a closing quote ends the token
        {"\"a\"\"b\"", {"a", "b"}},
        {"\"C:\\web\\12\\\" 3", {"C:\\web\\12\\", "3"}},  // no escape: a backslash is text
        {"\"runs to the end", {"runs to the end"}},       // an unclosed quote
        {"1 2", {"1", "2"}},                              // the last token ends with the text
        {"\"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(AllTokens(c.input, codec), c.tokens);
    }
}

// Asking past the end is allowed and repeats the empty token, so a reader of fixed positions gets
// empty values from a short string.
TEST(NextParamToken, AtTheEndYieldsEmptyAndStays) {
    const test::CUtf8TestCodec codec;
    std::string_view cursor = "x";
    EXPECT_EQ(NextParamToken(cursor, codec), "x");
    EXPECT_EQ(NextParamToken(cursor, codec), "");
    EXPECT_EQ(NextParamToken(cursor, codec), "");
    EXPECT_TRUE(cursor.empty());
}

TEST(NextParamToken, LongTokensAreCutAndPassedWhole) {
    const test::CUtf8TestCodec utf8;
    const test::CCp932NativeTestCodec cp932;
    const std::string longAscii(250, 'a');
    // Bare, quoted, and quoted with no space behind the closing quote. In each form 50 of the 250
    // bytes are dropped, and the cursor must still pass them, or the next call would return the
    // rest as a token of its own.
    for (const std::string& text :
         {longAscii + " next", "\"" + longAscii + "\" next", "\"" + longAscii + "\"next"}) {
        std::string_view cursor = text;
        EXPECT_EQ(NextParamToken(cursor, utf8), std::string(200, 'a'));
        EXPECT_EQ(NextParamToken(cursor, utf8), "next");
    }
    // A character across the 200-byte cut is left out whole, never split.
    const std::string utf8Text = std::string(198, 'a') + "\xE6\xBC\xA2" + " next";  // 漢
    // 198 + 3 bytes make 201, one over the limit, so the token stops at 198.
    std::string_view cursor = utf8Text;
    EXPECT_EQ(NextParamToken(cursor, utf8), std::string(198, 'a'));
    EXPECT_EQ(NextParamToken(cursor, utf8), "next");
    const std::string cp932Text = std::string(199, 'a') + "\x8a\xbf" + " next";  // 漢
    // 199 + 2 bytes also make 201. One byte of the character would still have fitted, so the cut
    // needs the codec to know where the character begins.
    cursor = cp932Text;
    EXPECT_EQ(NextParamToken(cursor, cp932), std::string(199, 'a'));
    EXPECT_EQ(NextParamToken(cursor, cp932), "next");
    const std::string exact = std::string(198, 'a') + "\x8a\xbf";  // exactly 200 bytes
    // 198 + 2 bytes fill the limit exactly, so 200 itself is allowed.
    cursor = exact;
    EXPECT_EQ(NextParamToken(cursor, cp932), exact);
}

TEST(NextParamToken, WorkedExampleOnCp932Bytes) {
    const test::CCp932NativeTestCodec codec;
    // 57 bytes of values, 16 quotes and 7 separating spaces.
    ASSERT_EQ(kWorkedExampleCp932.size(), 80u);
    const std::vector<std::string> expected = {std::string(kHobbyRoomCp932),
                                               "FABCDE",
                                               "12",
                                               std::string(kChatCp932),
                                               "C:\\log\\room12.txt",
                                               "C:\\web\\hobby\\12\\",
                                               "1",
                                               "3"};
    EXPECT_EQ(AllTokens(kWorkedExampleCp932, codec), expected);
}

TEST(ParamDigitValue, ReadsAsAtoiWithoutOverflow) {
    struct Case {
        std::string_view token;
        int value;
    };
    // Reading stops at the first byte that is not a digit, and a sign must touch its digits, so "-
    // 1" is 0. Values beyond int are held at the nearest end of the range, where plain atoi would
    // have undefined behaviour.
    const Case cases[] = {
        {"", 0},
        {"x", 0},
        {"2", 2},
        {"2abc", 2},
        {" \t\n3", 3},
        {"+1", 1},
        {"-1", -1},
        {"- 1", 0},
        {"007", 7},
        {"1 2", 1},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.token)));
        EXPECT_EQ(ParamDigitValue(c.token), c.value);
    }
}

TEST(ApplyParamString, EmptyStringGivesTheInitialState) {
    const test::CUtf8TestCodec codec;
    CFakeDialogControls controls;
    for (const int id : kTextIds) {
        controls.texts[id] = "old";
    }
    controls.checks = {{1014, true}, {1018, true}};
    ApplyParamString(controls, "", codec);
    for (const int id : kTextIds) {
        EXPECT_EQ(controls.texts.at(id), "") << id;
    }
    // Both groups return to their first button, which also means that the old choices 1014 and
    // 1018 were cleared.
    EXPECT_EQ(CheckedButtons(controls), (std::vector<int>{1012, 1015}));
}

TEST(ApplyParamString, FewerTokensEmptyTheRest) {
    const test::CUtf8TestCodec codec;
    CFakeDialogControls controls;
    controls.texts[1009] = "old";
    ApplyParamString(controls, "forum GO", codec);
    EXPECT_EQ(controls.texts.at(1007), "forum");
    EXPECT_EQ(controls.texts.at(1010), "GO");
    for (const int id : {1008, 1009, 1005, 1003}) {
        // Only 1009 had a text before, and at() throws for an id without an entry, so the empty
        // values must really have been written.
        EXPECT_EQ(controls.texts.at(id), "") << id;
    }
    EXPECT_EQ(CheckedButtons(controls), (std::vector<int>{1012, 1015}));
}

TEST(ApplyParamString, DigitsSelectTheirButtons) {
    const test::CUtf8TestCodec codec;
    struct Case {
        std::string_view digits;  // positions 7 and 8
        std::vector<int> checked;
    };
    // Adding a digit to its group's first id without a range check would reach the other group:
    // 1012 + 3 is 1015, and 1015 - 1 is 1014.
    const Case cases[] = {
        {"0 0", {1012, 1015}},
        {"1 1", {1013, 1016}},
        {"2 2", {1014, 1017}},  // the last token ends at the text's end
        {"2 3", {1014, 1018}},
        {"\" 1\" 3x", {1013, 1018}},  // atoi: leading white space, trailing text
        {"x \"\"", {1012, 1015}},     // no digits: the first button
        // Out of range, negative included: the group's first button, the mode the run and
        // the composing rule read for an empty group.
        {"3 4", {1012, 1015}},
        {"-1 -1", {1012, 1015}},
        {"6 99999999999", {1012, 1015}},
        {"1 3 ignored \"extra\"", {1013, 1018}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.digits)));
        CFakeDialogControls controls;
        // Two buttons of one group start out checked, so a row passes only if the buttons not
        // selected are cleared.
        controls.checks = {{1012, true}, {1014, true}, {1016, true}};
        ApplyParamString(controls, "a b c d e f " + std::string(c.digits), codec);
        EXPECT_EQ(CheckedButtons(controls), c.checked);
        EXPECT_EQ(controls.texts.at(1003), "f");
    }
}

TEST(BuildParamString, WorkedExampleIsTheEightyBytes) {
    // On CP932 controls (an ANSI build) and through the codec from UTF-8 controls.
    CFakeDialogControls cp932Controls;
    // BuildParamString takes no codec and writes the bytes as the controls hold them, so CP932
    // controls give CP932 text directly.
    FillWorkedExample(cp932Controls, kHobbyRoomCp932, kChatCp932);
    EXPECT_EQ(BuildParamString(cp932Controls), kWorkedExampleCp932);

    const test::CUtf8TestCodec codec;
    CFakeDialogControls utf8Controls;
    FillWorkedExample(utf8Controls, codec.ToNative(kHobbyRoomCp932), codec.ToNative(kChatCp932));
    EXPECT_EQ(codec.ToCp932(BuildParamString(utf8Controls)), kWorkedExampleCp932);
}

TEST(BuildParamString, DigitsFollowTheButtonOrder) {
    struct Case {
        std::vector<int> checked;
        std::string_view digits;
    };
    // A digit is the distance of the first checked button from the start of its group: 1018 - 1015
    // gives 3.
    const Case cases[] = {
        {{}, "\"0\" \"0\""},  // empty groups are written as 0
        {{1012, 1015}, "\"0\" \"0\""},
        {{1014, 1017}, "\"2\" \"2\""},
        {{1013, 1014, 1016, 1018}, "\"1\" \"1\""},  // the earlier button wins
        {{1018}, "\"0\" \"3\""},
    };
    for (const Case& c : cases) {
        CFakeDialogControls controls;
        for (const int id : c.checked) {
            controls.checks[id] = true;
        }
        // No texts were set. An empty value still gets its quotes, which keep the later values in
        // their positions.
        EXPECT_EQ(BuildParamString(controls),
                  "\"\" \"\" \"\" \"\" \"\" \"\" " + std::string(c.digits));
    }
}

TEST(ParamString, ComposeThenParseGivesTheValuesBack) {
    const test::CUtf8TestCodec codec;
    const std::string long200(200, 'x');
    // 126 + 3 bytes make 129, over the 127 a value keeps, so the whole character goes and 126
    // bytes remain.
    const std::string cutJapanese = std::string(126, 'y') + "\xE6\xBC\xA2";  // 漢 crosses 127
    const std::vector<std::vector<std::string>> valueSets = {
        {"", "", "", "", "", ""},
        {"  spaced  ", "a\tb", "12", "\xE9\x9B\x91\xE8\xAB\x87", "C:\\log\\a b.txt",
         "C:\\web\\12\\"},
        {long200, long200, cutJapanese, "\\", "/home/u/log.txt", "/srv/www/12/"},
    };
    for (const auto& values : valueSets) {
        for (int tree = 0; tree < 3; ++tree) {
            for (int message = 0; message < 4; ++message) {
                CFakeDialogControls source;
                for (std::size_t i = 0; i < values.size(); ++i) {
                    source.texts[kTextIds[i]] = values[i];
                }
                // The two loops visit each pair of buttons, 3 x 4 = 12 for each value set.
                source.checks = {{1012 + tree, true}, {1015 + message, true}};
                CFakeDialogControls target;
                ApplyParamString(target, BuildParamString(source), codec);
                for (const int id : kTextIds) {
                    // Asking for size 128 gives at most 127 bytes, so long values are compared in
                    // their cut form. As 127 is below the 200 bytes of a token, parsing cuts
                    // nothing further.
                    EXPECT_EQ(target.texts.at(id), source.GetItemText(id, 128)) << id;
                }
                EXPECT_EQ(CheckedButtons(target), (std::vector<int>{1012 + tree, 1015 + message}));
            }
        }
    }
    CFakeDialogControls cut;
    cut.texts[1007] = cutJapanese;
    EXPECT_EQ(BuildParamString(cut).substr(0, 129), "\"" + std::string(126, 'y') + "\" ");
}

TEST(ParamString, ADoubleQuoteInAValueShiftsTheLaterPositions) {
    const test::CUtf8TestCodec codec;
    CFakeDialogControls source;
    source.texts = {{1007, "a\"b"}, {1010, "GO"}, {1008, "12"}};
    const std::string text = BuildParamString(source);
    EXPECT_EQ(text.substr(0, 18), "\"a\"b\" \"GO\" \"12\" \"\"");
    CFakeDialogControls target;
    // "a"b" reads as a and then b", one token more than was written, so GO moves to the third
    // position and 12 to the fourth.
    ApplyParamString(target, text, codec);
    EXPECT_EQ(target.texts.at(1007), "a");
    EXPECT_EQ(target.texts.at(1010), "b\"");
    EXPECT_EQ(target.texts.at(1008), "GO");
    EXPECT_EQ(target.texts.at(1009), "12");
}

}  // namespace
}  // namespace quorvan
