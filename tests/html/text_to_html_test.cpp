#include "html/text_to_html.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {
namespace {

// CP932 texts used below.
#define SJIS_A "\x82\xa0"                // あ
#define SJIS_I "\x82\xa2"                // い
#define SJIS_U "\x82\xa4"                // う
#define SJIS_SPACE "\x81\x40"            // full-width space
#define SJIS_GT "\x81\x84"               // ＞
#define SJIS_INYOU "\x88\xf8\x97p"       // 引用
#define SJIS_HONBUN "\x96{\x95\xb6"      // 本文
#define SJIS_TSUZUKI "\x91\xb1\x82\xab"  // 続き

constexpr std::string_view kOpen = "<FONT COLOR=#008000>";

// Converts `in` with CTextToHtmlParts, cut at `cuts` (ascending offsets into `in`), after "kept".
std::string InParts(std::string_view in, int mode, const std::vector<std::size_t>& cuts) {
    CTextToHtmlParts parts(mode);
    parts.Begin();
    CByteBuffer out;
    out.Append("kept");
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        parts.Add(in.substr(from, cut - from), out);
        from = cut;
    }
    parts.Add(in.substr(from), out);
    parts.Finish(out);
    EXPECT_FALSE(out.OutOfMemory());
    return std::string(out.View().substr(4));
}

// A text with a special byte converted in parts gives `expected` however it is cut: in two
// parts at every offset (texts of up to 2,000 bytes) and in parts of a few sizes.
void ExpectSameInParts(std::string_view in, int mode, const std::string& expected) {
    if (in.size() <= 2000) {
        for (std::size_t cut = 0; cut <= in.size(); ++cut) {
            if (InParts(in, mode, {cut}) != expected) {
                ADD_FAILURE() << "differs cut at " << cut;
                return;
            }
        }
    }
    for (const std::size_t size : {1U, 2U, 3U, 5U, 64U, 1000U, 70000U}) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = size; cut < in.size(); cut += size) {
            cuts.push_back(cut);
        }
        EXPECT_EQ(InParts(in, mode, cuts), expected) << "parts of " << size;
    }
}

// Converts `in` in place, by appending to a string and by appending to a buffer, checks that all
// three agree and that the output fits the stated bound, and returns the in-place result.
std::string Html(std::string_view in, int mode) {
    std::string inPlace(in);
    TextToHtml(inPlace, mode);
    std::string appended = "kept";
    TextToHtml(in, mode, appended);
    EXPECT_EQ(appended, "kept" + inPlace) << "the two forms differ";
    CByteBuffer buffer;
    buffer.Append("kept");
    TextToHtml(in, mode, buffer);
    EXPECT_EQ(buffer.View(), "kept" + inPlace) << "the buffer form differs";
    EXPECT_LE(inPlace.size() + 1, TextToHtmlBound(in, mode)) << "output exceeds its bound";
    EXPECT_LE(TextToHtmlBound(in, mode), TextToHtmlLengthBound(in.size()))
        << "the bound exceeds the one by length";
    if (in.find_first_of("\n\"&<>") != std::string_view::npos) {
        ExpectSameInParts(in, mode, inPlace);
    }
    return inPlace;
}

struct Case {
    std::string_view input;
    std::string_view expected;
};

void RunCases(const Case* begin, const Case* end, int mode) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << "input \"" << c->input << "\" mode " << mode);
        EXPECT_EQ(Html(c->input, mode), c->expected);
    }
}

TEST(TextToHtml, FieldMode) {
    static constexpr Case kCases[] = {
        {"Hello  world", "Hello  world"},  // no special byte: untouched
        {"", ""},
        {"  ", "  "},
        {"http://h/ x", "http://h/ x"},  // no special byte, so no link either
        {"http:", "http:"},
        {"A&B  C", "A&#38;B &nbsp;C"},
        {"a<b>\"c\"&d", "a&#60;b&#62;&#34;c&#34;&#38;d"},
        {"  x  <y", "&nbsp; x &nbsp;&#60;y"},
        {"RE:00012 a&b http://h/x?a=1&b=2.",
         "RE:00012 a&#38;b <a href=\"http://h/x?a=1&b=2.\" target=_top>http://h/x?a=1&b=2.</a>"},
        {"http:<", "<a href=\"http:\" target=_top>http:</a>&#60;"},
        // "http:" alone is a whole URL.
        {"http:\n", "<a href=\"http:\" target=_top>http:</a><br>\n"},
        // A link may start inside a word.
        {"xhttp:/a\"b", "x<a href=\"http:/a\" target=_top>http:/a</a>&#34;b"},
        {"HTTP://a/<", "HTTP://a/&#60;"},  // the scheme is matched in lower case only
        {"http//a<", "http//a&#60;"},
        {"htt<p:", "htt&#60;p:"},
        // A quoted title keeps its quote state but gets no colour tags.
        {">a\n>b\nc", "&#62;a<br>\n&#62;b<br>\nc"},
        // A text that ends inside a quoted line gets no closing colour tag either.
        {">>" SJIS_TSUZUKI, "&#62;&#62;" SJIS_TSUZUKI},
        {SJIS_GT SJIS_TSUZUKI "&", SJIS_GT SJIS_TSUZUKI "&#38;"},
        {"a\n>b", "a<br>\n&#62;b"},
        {">", "&#62;"},
    };
    RunCases(std::begin(kCases), std::end(kCases), kFieldMode);
}

TEST(TextToHtml, BodyMode) {
    static constexpr Case kCases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\n", "<br>\n"},
        {"line1\n\n  indented\n", "line1<br>\n<br>\n&nbsp; indented<br>\n"},
        {" \n ", "&nbsp;<br>\n&nbsp;"},
        {"> quoted\nplain\n", "<FONT COLOR=#008000>&#62; quoted<br>\n</FONT>plain<br>\n"},
        {SJIS_GT SJIS_INYOU "\n" SJIS_HONBUN "\n",
         "<FONT COLOR=#008000>" SJIS_GT SJIS_INYOU "<br>\n</FONT>" SJIS_HONBUN "<br>\n"},
        {">a\n>b\n\nc\n>d",
         "<FONT COLOR=#008000>&#62;a<br>\n&#62;b<br>\n</FONT><br>\nc<br>\n"
         "<FONT COLOR=#008000>&#62;d</FONT>"},
        {">abc", "<FONT COLOR=#008000>&#62;abc</FONT>"},
        {"http://a/x(y)\n",
         "<a href=\"http://a/x\" target=_top class=\"A\">http://a/x</a>(y)<br>\n"},
        // A body that ends inside a quote closes it after its last line break.
        {">q\n", "<FONT COLOR=#008000>&#62;q<br>\n</FONT>"},
        // The quote mark must be the line's first byte.
        {"a>b\n", "a&#62;b<br>\n"},
        {" >a\n", "&nbsp;&#62;a<br>\n"},
        {SJIS_SPACE SJIS_GT "\n", SJIS_SPACE SJIS_GT "<br>\n"},
        {"\x81\n>", "\x81<br>\n<FONT COLOR=#008000>&#62;</FONT>"},  // a lone lead byte ends a line
    };
    RunCases(std::begin(kCases), std::end(kCases), kBodyMode);
}

TEST(TextToHtml, SpacesAlternate) {
    static constexpr Case kCases[] = {
        {"a    b\n", "a &nbsp; &nbsp;b<br>\n"},            // after a byte: plain first
        {"   \n   ", "&nbsp; &nbsp;<br>\n&nbsp; &nbsp;"},  // at a line start: hard first
        {SJIS_A "  x\n", SJIS_A " &nbsp;x<br>\n"},
        {"a&  b\n", "a&#38; &nbsp;b<br>\n"},
        {"\t  \n", "\t &nbsp;<br>\n"},
        {"http://a/  b\n",
         "<a href=\"http://a/\" target=_top class=\"A\">http://a/</a> &nbsp;b<br>\n"},
    };
    RunCases(std::begin(kCases), std::end(kCases), kBodyMode);
}

// L74 and L73: quoted lines of 74 and 73 bytes.
const std::string kL74 = ">" + std::string(73, 'a');
const std::string kL73 = ">" + std::string(72, 'a');
const std::string kOut74 = std::string(kOpen) + "&#62;" + std::string(73, 'a');
const std::string kOut73 = std::string(kOpen) + "&#62;" + std::string(72, 'a');

struct JoinCase {
    std::string input;
    std::string expected;
};

TEST(TextToHtml, BodyLineJoining) {
    const JoinCase kCases[] = {
        {kL74 + "\n" SJIS_A "\nnext\n", kOut74 + SJIS_A "<br>\n</FONT>next<br>\n"},
        // 73 bytes are not enough.
        {kL73 + "\n" SJIS_A "\nnext\n", kOut73 + "<br>\n</FONT>" SJIS_A "<br>\nnext<br>\n"},
        {kL74 + "\n" SJIS_A SJIS_I "\nnext\n", kOut74 + SJIS_A SJIS_I "<br>\n</FONT>next<br>\n"},
        {kL74 + "\n" SJIS_A SJIS_I SJIS_U "\nnext\n",
         kOut74 + "<br>\n</FONT>" SJIS_A SJIS_I SJIS_U "<br>\nnext<br>\n"},
        {kL74 + "\n" SJIS_A SJIS_SPACE "\nnext\n",
         kOut74 + "<br>\n</FONT>" SJIS_A SJIS_SPACE "<br>\nnext<br>\n"},
        // A full-width space or quote mark line is never joined; the latter is quoted itself.
        {kL74 + "\n" SJIS_SPACE "\nnext\n", kOut74 + "<br>\n</FONT>" SJIS_SPACE "<br>\nnext<br>\n"},
        {kL74 + "\n" SJIS_GT "\nnext\n", kOut74 + "<br>\n" SJIS_GT "<br>\n</FONT>next<br>\n"},
        // Only a full-width space is refused as the second character.
        {kL74 + "\n" SJIS_A SJIS_GT "\nnext\n", kOut74 + SJIS_A SJIS_GT "<br>\n</FONT>next<br>\n"},
        // The joined bytes count towards the line, so short lines keep joining.
        {kL74 + "\n" SJIS_A "\n" SJIS_I "\n", kOut74 + SJIS_A SJIS_I "<br>\n</FONT>"},
        {kL74 + "\n" SJIS_A "\n" SJIS_I "\n" SJIS_U "\n",
         kOut74 + SJIS_A SJIS_I SJIS_U "<br>\n</FONT>"},
        // The short line must end with LF.
        {kL74 + "\n" SJIS_A, kOut74 + "<br>\n</FONT>" SJIS_A},
        {kL74 + "\n" SJIS_A "\n", kOut74 + SJIS_A "<br>\n</FONT>"},
        {kL74 + "\n" SJIS_A SJIS_I, kOut74 + "<br>\n</FONT>" SJIS_A SJIS_I},
        {kL74 + "\na\n", kOut74 + "<br>\n</FONT>a<br>\n"},
        // The line is measured from its own start, not the text's.
        {"x\n" + kL73 + "\n" SJIS_A "\n", "x<br>\n" + kOut73 + "<br>\n</FONT>" SJIS_A "<br>\n"},
        // Only quoted lines are continued.
        {std::string(74, 'a') + "\n" SJIS_A "\n", std::string(74, 'a') + "<br>\n" SJIS_A "<br>\n"},
    };
    for (const JoinCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        EXPECT_EQ(Html(c.input, kBodyMode), c.expected);
    }
}

TEST(TextToHtml, FieldModeJoinsByTheSameTest) {
    const JoinCase kCases[] = {
        {kL74 + "\n" SJIS_A "\nnext\n", "&#62;" + std::string(73, 'a') + SJIS_A "<br>\nnext<br>\n"},
        {kL73 + "\n" SJIS_A "\nnext\n",
         "&#62;" + std::string(72, 'a') + "<br>\n" SJIS_A "<br>\nnext<br>\n"},
        {std::string(74, 'a') + "\n" SJIS_A "\n", std::string(74, 'a') + "<br>\n" SJIS_A "<br>\n"},
    };
    for (const JoinCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        EXPECT_EQ(Html(c.input, kFieldMode), c.expected);
    }
}

TEST(TextToHtml, ManyShortLinesJoinOneLongQuote) {
    std::string in = kL74;
    std::string expected = kOut74;
    for (int i = 0; i < 5000; ++i) {
        in += "\n" SJIS_A;
        expected += SJIS_A;
    }
    in += "\n";
    expected += "<br>\n</FONT>";
    EXPECT_EQ(Html(in, kBodyMode), expected);
}

std::string Link(std::string_view url, int mode) {
    const std::string_view tail =
        mode == kBodyMode ? "\" target=_top class=\"A\">" : "\" target=_top>";
    return "<a href=\"" + std::string(url) + std::string(tail) + std::string(url) + "</a>";
}

TEST(TextToHtml, UrlByteClass) {
    // Whether the byte after "http://h/" continues the URL.
    struct ByteCase {
        unsigned char byte;
        bool continues;
    };
    static constexpr ByteCase kCases[] = {
        {0x1F, false}, {' ', false},  {'!', true},   {'"', false},  {'#', true},   {'$', true},
        {'%', true},   {'&', true},   {'\'', false}, {'(', false},  {')', false},  {'*', true},
        {'+', true},   {',', true},   {'.', true},   {'0', true},   {'9', true},   {';', true},
        {'<', false},  {'=', true},   {'>', false},  {'?', true},   {'@', true},   {'Z', true},
        {'[', false},  {'\\', false}, {']', false},  {'^', true},   {'_', true},   {'`', false},
        {'a', true},   {'z', true},   {'{', false},  {'|', false},  {'}', false},  {'~', true},
        {0x7F, false}, {0x80, false}, {0xA1, false}, {0xFF, false}, {'\n', false},
    };
    for (const ByteCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte});
        const std::string in = "http://h/" + std::string(1, static_cast<char>(c.byte)) + "x<";
        const std::string url = c.continues ? in.substr(0, 11) : "http://h/";
        const std::string out = Html(in, kFieldMode);
        EXPECT_EQ(out.substr(0, Link(url, kFieldMode).size()), Link(url, kFieldMode));
    }
}

TEST(TextToHtml, DoubleByteCharactersAreNotSplitByLinks) {
    static constexpr Case kCases[] = {
        // The second byte of a full-width letter is 'h': the character stays whole, no link.
        {"\x82h"
         "ttp://a/\n",
         "\x82h"
         "ttp://a/<br>\n"},
        {"x\x82h"
         "ttp://a/\n",
         "x\x82h"
         "ttp://a/<br>\n"},
        // A real "http:" right after a double-byte character, even one whose second byte is
        // itself a lead byte, is linked.
        {SJIS_A "http://a/\n",
         SJIS_A "<a href=\"http://a/\" target=_top class=\"A\">http://a/</a><br>\n"},
        {"\x82\x82http://a/\n",
         "\x82\x82<a href=\"http://a/\" target=_top class=\"A\">http://a/</a><br>\n"},
        // A lead byte without a valid second byte is a byte of its own.
        {"\x82\nhttp:\n", "\x82<br>\n<a href=\"http:\" target=_top class=\"A\">http:</a><br>\n"},
        // The same far into a long run of characters, where the run is scanned in blocks: a
        // half-width kana (one byte) shifts where the characters start.
        {SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A "\x82h"
                                                                               "ttp://a/\n",
         SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A "\x82h"
                                                                               "ttp://a/<br>\n"},
        {"\xb1" SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U
         "\x82\x82http://a/\n",
         "\xb1" SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U
         "\x82\x82<a href=\"http://a/\" target=_top class=\"A\">http://a/</a><br>\n"},
        {"\xb1\x82" SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I "\x82h"
         "ttp://a/ http://b/\n",
         "\xb1\x82" SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I SJIS_U SJIS_A SJIS_I "\x82h"
         "ttp://a/ <a href=\"http://b/\" target=_top class=\"A\">http://b/</a><br>\n"},
    };
    RunCases(std::begin(kCases), std::end(kCases), kBodyMode);
}

TEST(TextToHtml, LinkLimitFieldMode) {
    const std::string url = "http://example.com/abcdefghij";
    ASSERT_EQ(url.size(), 29u);
    std::string in;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        in += url + " ";
        // 11 links add 11 * 56 = 616 bytes; the twelfth would bring the total to 672.
        expected += (i < 11 ? Link(url, kFieldMode) : url) + " ";
    }
    in += "<";
    expected += "&#60;";
    EXPECT_EQ(Html(in, kFieldMode), expected);
}

TEST(TextToHtml, LinkLimitBodyMode) {
    const std::string url = "http://example.com/abcdefghij";
    std::string in;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        in += url + "\n";
        // 9 links add 9 * 66 = 594 bytes; the tenth would bring the total to 660.
        expected += (i < 9 ? Link(url, kBodyMode) : url) + "<br>\n";
    }
    EXPECT_EQ(Html(in, kBodyMode), expected);
}

TEST(TextToHtml, LinkLimitIsReachedAt640) {
    struct LimitCase {
        int mode;
        std::size_t urlLength;
        bool linked;
    };
    static constexpr LimitCase kCases[] = {
        {kFieldMode, 612, true},  // 612 + 27 = 639
        {kFieldMode, 613, false},
        {kBodyMode, 602, true},  // 602 + 37 = 639
        {kBodyMode, 603, false},
    };
    for (const LimitCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " length " << c.urlLength);
        const std::string url = "http://" + std::string(c.urlLength - 7, 'a');
        const std::string out = Html(url + "<" + url + "<", c.mode);
        // Once the limit is reached, every later URL is copied unlinked as well.
        const std::string first = c.linked ? Link(url, c.mode) : url;
        EXPECT_EQ(out, first + "&#60;" + url + "&#60;");
    }
}

TEST(TextToHtmlBound, CountsEscapesTagsAndSpacePairs) {
    struct BoundCase {
        std::string_view text;
        int mode;
        std::size_t bound;
    };
    static constexpr BoundCase kCases[] = {
        {"", kFieldMode, 0 + 6 + 773},
        {"", kBodyMode, 0 + 20 * 0 + 6 + 773},
        {"a<b", kFieldMode, 3 + 5 + 6 + 773},
        // Lines ">a", "" (after the final LF): open 20, close 7.
        {">a\n", kBodyMode, 3 + 10 + 27 + 6 + 773},
        {">a\n", kFieldMode, 3 + 10 + 6 + 773},
        // Lines ">a", ">b": open 20, closed at the end 7.
        {">a\n>b", kBodyMode, 5 + 15 + 27 + 6 + 773},
        // Pairs: LF+space, then space+space; the scan resumes behind each pair's space.
        {"x\n   ", kBodyMode, 5 + 5 + 6 * 3 + 773},
        {"\x82\xa0 ", kFieldMode, 3 + 6 * 2 + 773},
        {"a ", kFieldMode, 2 + 6 + 773},
    };
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\" mode " << c.mode);
        EXPECT_EQ(TextToHtmlBound(c.text, c.mode), c.bound);
    }
}

TEST(TextToHtmlBound, NeverExceedsTheBoundByLength) {
    // Texts that push each term of the bound towards its largest: every byte special, quotes
    // opened and closed on every line, a space pair for every second byte.
    const std::string texts[] = {
        std::string(999, '\n'),
        std::string(999, '"'),
        std::string(999, ' '),
        [] {
            std::string t;
            for (int i = 0; i < 300; ++i) {
                t += i % 2 == 0 ? ">\n" : "a\n";
            }
            return t;
        }(),
        [] {
            std::string t;
            for (int i = 0; i < 300; ++i) {
                t += "\n \x82\xa0 ";
            }
            return t;
        }(),
    };
    for (const std::string& text : texts) {
        for (const int mode : {kFieldMode, kBodyMode}) {
            EXPECT_LE(TextToHtmlBound(text, mode), TextToHtmlLengthBound(text.size()));
            // Converted with room for the bound by length already there, and with room for the
            // exact bound only: the same bytes.
            CByteBuffer roomy;
            ASSERT_TRUE(roomy.Reserve(TextToHtmlLengthBound(text.size())));
            TextToHtml(text, mode, roomy);
            CByteBuffer tight;
            tight.SetMemoryLimit(TextToHtmlBound(text, mode));
            TextToHtml(text, mode, tight);
            ASSERT_FALSE(tight.OutOfMemory());
            EXPECT_EQ(roomy.View(), tight.View());
        }
    }
    EXPECT_EQ(TextToHtmlLengthBound(0), 806u);
    EXPECT_EQ(TextToHtmlLengthBound(SIZE_MAX), SIZE_MAX);
}

TEST(TextToHtml, BufferThatCannotHoldTheBoundGetsNothing) {
    const std::string text(1000, '<');
    const std::size_t bound = TextToHtmlBound(text, kBodyMode);
    CByteBuffer buffer;
    buffer.SetMemoryLimit(4 + bound - 1);
    buffer.Append("kept");
    TextToHtml(text, kBodyMode, buffer);
    EXPECT_TRUE(buffer.OutOfMemory());
    EXPECT_EQ(buffer.View(), "kept");

    // The bound is reserved whole, though the output is shorter; a text without a special byte
    // needs only its own length.
    buffer.Clear();
    buffer.SetMemoryLimit(bound);
    TextToHtml(text, kBodyMode, buffer);
    EXPECT_FALSE(buffer.OutOfMemory());
    EXPECT_EQ(buffer.Size(), 5000u);
    buffer.Clear();
    buffer.SetMemoryLimit(1000);
    TextToHtml(std::string(1000, 'x'), kBodyMode, buffer);
    EXPECT_FALSE(buffer.OutOfMemory());
    EXPECT_EQ(buffer.Size(), 1000u);
}

TEST(TextToHtml, PathologicalInputsStayWithinBound) {
    std::string spaces(100000, ' ');
    spaces += '\n';
    const std::string out = Html(spaces, kBodyMode);
    EXPECT_EQ(out.size(), 50000u * 7 + 5);
    EXPECT_EQ(out.substr(0, 14), "&nbsp; &nbsp; ");

    // Alternating quoted and plain lines with links and escapes in both modes.
    std::string mixed;
    for (int i = 0; i < 2000; ++i) {
        mixed += i % 2 == 0 ? "> http:\n" : "\n  \"&";
    }
    for (int mode : {kFieldMode, kBodyMode}) {
        SCOPED_TRACE(mode);
        Html(mixed, mode);
    }
}

// A long body, as a posting of a log whose numbers restart holds, converted in parts of the
// message writer's size and cut at the places where the conversion looks past a byte.
TEST(TextToHtmlParts, ALongBodyInPartsIsTheWholeBodysConversion) {
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) {
        body += "> " + std::string(74, 'q') + "\n" SJIS_A "\n";  // a quoted line and its tail
        body += SJIS_HONBUN "  http://host/" + std::to_string(i) + "?a&b \"x\"\n\n";
        body += "   " SJIS_INYOU SJIS_TSUZUKI "\n";
        if (i % 50 == 0) {
            // A URL longer than the link budget, and a pasted header line.
            body += "http://" + std::string(900, 'u') + "\n";
            body += "00012 03/01/01 00:00 sender             RE:00011 title\n";
        }
    }
    const std::string whole = Html(body, kBodyMode);
    ASSERT_NE(whole.find("class=\"A\">http://host/0?a&b</a> &#34;x&#34;<br>\n"), std::string::npos);

    const std::size_t link = body.find("http://host/1?");
    const std::size_t longUrl = body.find("http://uuu");
    const std::size_t quoted = body.find("> qqq", 1000);
    const std::size_t lineEnd = body.find('\n', 2000);
    const std::size_t character = body.find(SJIS_INYOU, 3000);
    const std::vector<std::size_t> kCuts[] = {
        {link + 3, link + 9},  // inside "http:" and inside the URL
        {longUrl + 100, longUrl + 700, longUrl + 905},
        {quoted + 40, quoted + 77, quoted + 78},  // in the line, at its LF, in the joined tail
        {lineEnd, lineEnd + 1, lineEnd + 3},
        {character + 1, character + 3},  // between the bytes of a character
    };
    for (const std::vector<std::size_t>& cuts : kCuts) {
        SCOPED_TRACE(testing::Message() << "cut at " << cuts.front());
        EXPECT_EQ(InParts(body, kBodyMode, cuts), whole);
    }
    // Parts of the message writer's size, each boundary shifted byte by byte.
    for (std::size_t shift = 0; shift < 8; ++shift) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 65536 + shift; cut < body.size(); cut += 65536) {
            cuts.push_back(cut);
        }
        EXPECT_EQ(InParts(body, kBodyMode, cuts), whole) << "shift " << shift;
    }
}

TEST(TextToHtmlParts, LongLinesWithFewSpecialBytesFitTheirRoom) {
    // Each part's room is counted from its bytes: here almost all of them plain.
    std::string body;
    while (body.size() < 400000) {
        body += std::string(5000, 'x') + SJIS_A "\n";
    }
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 65536; cut < body.size(); cut += 65536) {
        cuts.push_back(cut);
    }
    EXPECT_EQ(InParts(body, kBodyMode, cuts), Html(body, kBodyMode));
}

TEST(TextToHtmlParts, TheLinkBudgetAndTheQuoteRunOnAcrossParts) {
    // Links until the budget is spent, then plain URLs, each URL cut in two.
    std::string body;
    std::vector<std::size_t> cuts;
    for (int i = 0; i < 40; ++i) {
        cuts.push_back(body.size() + 10);
        body += "http://example/" + std::to_string(i) + "\n";
    }
    const std::string whole = Html(body, kBodyMode);
    EXPECT_EQ(InParts(body, kBodyMode, cuts), whole);
    EXPECT_NE(whole.find("http://example/39<br>"), std::string::npos);  // past the budget

    // A quote opened in one part is closed at the text's end by the last.
    EXPECT_EQ(InParts(">a\n>b", kBodyMode, {3}), "<FONT COLOR=#008000>&#62;a<br>\n&#62;b</FONT>");
    // Every part empty but one.
    EXPECT_EQ(InParts("a\n", kBodyMode, {0, 0, 2, 2}), "a<br>\n");
}

}  // namespace
}  // namespace quorvan
