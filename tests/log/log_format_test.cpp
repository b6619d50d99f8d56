#include "log/log_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvan {
namespace {

// The 21 bytes that open the header of posting 12.
constexpr std::string_view kShape = "00012 03/04/05 06:07 ";

// A header line: the 21-byte opening, the sender padded to 19 columns, then the title.
std::string Header(std::string_view opening, std::string_view sender, std::string_view title) {
    std::string line(opening);
    line += sender;
    line.append(19 - sender.size(), ' ');
    line += title;
    return line;
}

// The line copied into a heap block of exactly its size, so that AddressSanitizer reports any
// read past its end.
class ExactLine {
  public:
    explicit ExactLine(std::string_view text)
        : m_bytes(new char[text.size()]), m_size(text.size()) {
        std::memcpy(m_bytes.get(), text.data(), text.size());
    }
    std::string_view View() const { return {m_bytes.get(), m_size}; }

  private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size;
};

TEST(IsHeaderLine, ShapeOfTheFirst21Bytes) {
    struct Case {
        std::string line;
        bool expected;
    };
    const Case cases[] = {
        {Header(kShape, "ABC", "Hello"), true},
        {std::string(kShape), true},                 // exactly the 21 bytes
        {std::string(kShape.substr(0, 20)), false},  // 20 bytes: fails at the line's end
        {"", false},                                 //
        {"00012 13/99/99 99:99 ", true},             // values are not range-checked
        {"0001A 03/04/05 06:07 ", false},            // a letter in place of each digit
        {"A0012 03/04/05 06:07 ", false},            //
        {"00012 x3/04/05 06:07 ", false},            //
        {"00012 03/04/0x 06:07 ", false},            //
        {"00012 03/04/05 06:0x ", false},            //
        {"00012 03-04/05 06:07 ", false},            // hyphen in place of the first "/"
        {"00012 03/04-05 06:07 ", false},            // hyphen in place of the second "/"
        {"00012 03/04/05 06.07 ", false},            // no ":"
        {"00012 03/04/05 06:07X", false},            // no space at column 20
        {"00012_03/04/05 06:07 ", false},            // no space at column 5
        {"00012 03/04/05_06:07 ", false},            // no space at column 14
        {"00012 03/04/05 06:07 \xff\xff", true},     // nothing after column 20 is looked at
        {std::string("00012\0"
                     "03/04/05 06:07 ",
                     21),
         false},  // a NUL is no space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ExactLine line(c.line);
        EXPECT_EQ(IsHeaderLine(line.View()), c.expected);
    }
}

TEST(PostingNumber, FiveDigitsAsDecimal) {
    struct Case {
        const char* digits;
        std::int32_t expected;
    };
    constexpr Case kCases[] = {{"00000", 0}, {"00012", 12}, {"99999", 99999}, {"50000", 50000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.digits);
        const std::string line = std::string(c.digits) + std::string(kShape.substr(5));
        EXPECT_EQ(PostingNumber(line), c.expected);
        EXPECT_EQ(ParseHeaderLine(line).number, c.expected);
    }
}

TEST(ReplyReference, OnlyUpperCaseFiveDigitsAndASpace) {
    struct Case {
        const char* title;
        std::int32_t expected;
    };
    constexpr Case kCases[] = {
        {"RE:00012 Hello", 12},
        {"RE:00012 ", 12},        // nine bytes, nothing after the space
        {"RE:99999 x", 99999},    //
        {"RE:00000 x", 0},        //
        {"RE:0012 Hello", -1},    // four digits
        {"RE:000123 Hello", -1},  // six digits
        {"Re:00012 Hello", -1},   // lower case
        {"re:00012 Hello", -1},   //
        {"RE:00012Hello", -1},    // a letter right after the digits
        {"RE:00012", -1},         // nothing after the digits
        {"RE:0001x Hello", -1},   //
        {" RE:00012 Hello", -1},  // the reference must open the title
        {"", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        const ExactLine title(c.title);
        EXPECT_EQ(ReplyReference(title.View()), c.expected);
        const ExactLine line(Header(kShape, "ABC", c.title));
        EXPECT_EQ(ParseHeaderLine(line.View()).replyTo, c.expected);
    }
}

TEST(ParseHeaderLine, CutsTheFields) {
    const std::string text = Header(kShape, "ABC01234", "RE:00010   Hello world  ");
    const ExactLine line(text);
    const PostingHeader header = ParseHeaderLine(line.View());
    EXPECT_EQ(header.number, 12);
    EXPECT_EQ(header.replyTo, 10);
    EXPECT_EQ(header.dateTime, "03/04/05 06:07");
    EXPECT_EQ(header.senderId, "ABC01234");
    // The title is kept as it stands: reference included, spaces untrimmed.
    EXPECT_EQ(header.title, "RE:00010   Hello world  ");
    EXPECT_EQ(text.substr(49), "  Hello world  ");  // the title text proper starts at column 49
}

TEST(ParseHeaderLine, SenderTrimming) {
    struct Case {
        std::string sender;  // the 19 columns 21 to 39
        const char* expected;
    };
    const Case cases[] = {
        {"ABC" + std::string(16, ' '), "ABC"},
        {std::string(19, ' '), ""},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},  // all 19 columns, column 39 included
        {"A B" + std::string(16, ' '), "A B"},           // inner spaces stay
        {"  AB" + std::string(15, ' '), "  AB"},         // leading spaces stay
        {"\x8eR\x93"
         "c" +
             std::string(15, ' '),
         "\x8eR\x93"
         "c"},  // 山田
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        const ExactLine line(std::string(kShape) + c.sender + "Title");
        EXPECT_EQ(ParseHeaderLine(line.View()).senderId, c.expected);
    }
}

TEST(ParseHeaderLine, ShortLinesGiveEmptyMissingFields) {
    struct Case {
        std::string line;
        std::string senderId;
    };
    const Case cases[] = {
        {std::string(kShape), ""},             // 21 bytes: no sender, no title
        {std::string(kShape) + "AB", "AB"},    // the sender field lacks its padding
        {std::string(kShape) + "AB  ", "AB"},  //
        {std::string(kShape) + std::string(18, 'S'), std::string(18, 'S')},
        {std::string(kShape) + std::string(19, 'S'), std::string(19, 'S')},  // 40 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ExactLine line(c.line);
        const PostingHeader header = ParseHeaderLine(line.View());
        EXPECT_EQ(header.number, 12);
        EXPECT_EQ(header.dateTime, "03/04/05 06:07");
        EXPECT_EQ(header.senderId, c.senderId);
        EXPECT_EQ(header.title, "");
        EXPECT_EQ(header.replyTo, -1);
    }
}

TEST(ParseHeaderLine, TitleOfAnyLengthIsHeldWhole) {
    const std::string title = "RE:00001 " + std::string(100000, 'x');
    const ExactLine line(Header(kShape, "ABC", title));
    const PostingHeader header = ParseHeaderLine(line.View());
    EXPECT_EQ(header.title, title);
    EXPECT_EQ(header.replyTo, 1);
}

TEST(ParseHeaderLine, ALineThatIsNoHeaderGivesEmptyFields) {
    const ExactLine line("free text before the first posting");
    const PostingHeader header = ParseHeaderLine(line.View());
    EXPECT_EQ(header.number, 0);
    EXPECT_EQ(header.replyTo, -1);
    EXPECT_TRUE(header.dateTime.empty());
    EXPECT_TRUE(header.senderId.empty());
    EXPECT_TRUE(header.title.empty());
}

TEST(EndsBody, OnlyHeadersNumberedNotBelowTheCurrentPosting) {
    struct Case {
        const char* opening;
        std::int32_t current;
        bool expected;
    };
    constexpr Case kCases[] = {
        {"00003 03/04/05 06:07 ", 5, false},  // a quoted earlier header stays in the body
        {"00005 03/04/05 06:07 ", 5, true},   // the same number starts a new posting
        {"00006 03/04/05 06:07 ", 5, true},   //
        {"00000 03/04/05 06:07 ", 0, true},   //
        {"", 5, false},                       // empty lines are body lines
        {"00006 03/04/05 06:07", 5, false},   // not header-shaped
        {"99999 03/04/05 06:07 ", 99999, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.opening);
        const ExactLine line(c.opening);
        EXPECT_EQ(EndsBody(line.View(), c.current), c.expected);
    }
}

// A whole log split by the body rule, as the run walks it.
TEST(EndsBody, SplitsALogIntoPostings) {
    const std::string lines[] = {
        "free text",                                  // before the first header: ignored
        Header("00005 03/04/05 06:07 ", "A", "One"),  //
        "body",                                       //
        Header("00003 03/04/05 06:07 ", "B", "Quoted"),
        "",  //
        Header("00005 03/04/05 06:08 ", "C", "Same number"),
        Header("00006 03/04/05 06:09 ", "D", "Next"),
        "",  // a trailing empty line is body
    };
    std::vector<std::pair<std::int32_t, int>> postings;  // number, body line count
    for (const std::string& text : lines) {
        const ExactLine line(text);
        if (postings.empty() ? IsHeaderLine(line.View())
                             : EndsBody(line.View(), postings.back().first)) {
            postings.emplace_back(PostingNumber(line.View()), 0);
        } else if (!postings.empty()) {
            ++postings.back().second;
        }
    }
    const std::vector<std::pair<std::int32_t, int>> expected = {{5, 3}, {5, 0}, {6, 1}};
    EXPECT_EQ(postings, expected);
}

TEST(CutTableFields, LeavesColumn39OutOfTheSender) {
    struct Case {
        std::string sender;  // columns 21 to 39
        const char* expected;
    };
    const Case cases[] = {
        {"ABC" + std::string(16, ' '), "ABC"},
        {std::string(19, ' '), ""},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQR"},                   // 19 full: 18 kept
        {std::string(18, ' ') + "Z", ""},                                // only column 39 set
        {"ABCDEFGHIJKLMNOPQ" + std::string(" Z"), "ABCDEFGHIJKLMNOPQ"},  //
        {"  AB" + std::string(15, ' '), "  AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        const ExactLine line(std::string(kShape) + c.sender + "Title");
        EXPECT_EQ(CutTableFields(line.View()).senderId, c.expected);
    }
}

TEST(CutTableFields, CutsEveryField) {
    const ExactLine line(Header(kShape, "ABC", "RE:00010  Hello"));
    const TableFields fields = CutTableFields(line.View());
    EXPECT_EQ(fields.mark, " ");
    EXPECT_EQ(fields.dateTime, "03/04/05 06:07");
    EXPECT_EQ(fields.senderId, "ABC");
    EXPECT_EQ(fields.title, "RE:00010  Hello");
    EXPECT_EQ(fields.replyText, " Hello");  // column 49 on, leading spaces kept
}

TEST(CutTableFields, ShortLinesGiveEmptyMissingFields) {
    struct Case {
        std::string line;
        const char* mark;
        const char* dateTime;
        const char* senderId;
        const char* title;
        const char* replyText;
    };
    const Case cases[] = {
        {"", "", "", "", "", ""},
        {"00012", "", "", "", "", ""},
        {"00012 03/04", " ", "03/04", "", "", ""},
        {std::string(kShape), " ", "03/04/05 06:07", "", "", ""},
        {std::string(kShape) + "AB", " ", "03/04/05 06:07", "AB", "", ""},
        {Header(kShape, "AB", ""), " ", "03/04/05 06:07", "AB", "", ""},  // 40 bytes
        {Header(kShape, "AB", "RE:00010"), " ", "03/04/05 06:07", "AB", "RE:00010", ""},
        {Header(kShape, "AB", "RE:00010 "), " ", "03/04/05 06:07", "AB", "RE:00010 ", ""},
        {Header(kShape, "AB", "RE:00010 x"), " ", "03/04/05 06:07", "AB", "RE:00010 x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ExactLine line(c.line);
        const TableFields fields = CutTableFields(line.View());
        EXPECT_EQ(fields.mark, c.mark);
        EXPECT_EQ(fields.dateTime, c.dateTime);
        EXPECT_EQ(fields.senderId, c.senderId);
        EXPECT_EQ(fields.title, c.title);
        EXPECT_EQ(fields.replyText, c.replyText);
    }
}

}  // namespace
}  // namespace quorvan
