#pragma once

#include <cstdint>
#include <string_view>

namespace quorvan {

// The fields cut from one header line. Lines are CP932 bytes without their line end. The texts
// are views into the line, so cutting them costs no memory however long the title is; they are
// valid as long as the line.
struct PostingHeader {
    std::int32_t number = 0;    // the posting number, 0 to 99999
    std::int32_t replyTo = -1;  // the number named by the title's reply reference, or -1
    std::string_view dateTime;  // columns 6 to 19, YY/MM/DD HH:MM
    std::string_view senderId;  // columns 21 to 39 without trailing spaces
    std::string_view title;     // column 40 to the end of the line, whole
};

// Whether the line's first 21 bytes have the header shape. Reads no byte past the line's end.
bool IsHeaderLine(std::string_view line);

// The five digits of columns 0 to 4 of a line that passes IsHeaderLine, as a number.
std::int32_t PostingNumber(std::string_view line);

// The header fields of a line that passes IsHeaderLine, as views into the line. Fields that a
// line shorter than 40 bytes lacks are empty (replyTo -1), and a sender field cut short by the
// line's end is what the line holds of it; nothing past the line's end is read. A line that
// fails IsHeaderLine gives the default PostingHeader (number 0, replyTo -1, empty texts).
PostingHeader ParseHeaderLine(std::string_view line);

// The number of a title's reply reference ("RE:", five digits, a space), or -1.
std::int32_t ReplyReference(std::string_view title);

// Whether `line` ends the body of the posting numbered `currentNumber`: it is header-shaped and
// its number is not below the current one.
bool EndsBody(std::string_view line, std::int32_t currentNumber);

// The thread table's own copies of a header line's fields. Views into the line; empty where a
// short line lacks the columns.
struct TableFields {
    std::string_view mark;       // column 5
    std::string_view dateTime;   // columns 6 to 19
    std::string_view senderId;   // columns 21 to 38 without trailing spaces (column 39 left out)
    std::string_view title;      // column 40 to the end
    std::string_view replyText;  // column 49 to the end (the text after a reply reference)
};
TableFields CutTableFields(std::string_view line);

}  // namespace quorvan
