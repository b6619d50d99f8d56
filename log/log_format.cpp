#include "log/log_format.h"

#include <cstddef>

#include "log/shift_jis.h"

namespace quorvan {

namespace {

// What each of the first 21 columns must hold: 'd' a digit, anything else that byte itself.
constexpr std::string_view kShape = "ddddd dd/dd/dd dd:dd ";
static_assert(kShape.size() == kHeaderShapeWidth);

bool IsDigit(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= '0' && b <= '9';
}

// Five bytes read as a decimal number, each byte counting as itself minus '0'.
std::int32_t FiveDigits(std::string_view digits) {
    std::int32_t value = 0;
    for (std::size_t i = 0; i < kPostingNumberWidth && i < digits.size(); ++i) {
        value = value * 10 + (static_cast<unsigned char>(digits[i]) - '0');
    }
    return value;
}

// The bytes of columns [from, from + width) that the line holds; empty when it ends before them.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t width) {
    if (line.size() <= from) {
        return {};
    }
    return line.substr(from, width);
}

std::string_view TrimTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool IsHeaderLine(std::string_view line) {
    for (std::size_t i = 0; i < kHeaderShapeWidth; ++i) {
        // A short line fails at its end; no byte past it is looked at.
        if (i >= line.size()) {
            return false;
        }
        const bool fits = kShape[i] == 'd' ? IsDigit(line[i]) : line[i] == kShape[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

std::int32_t PostingNumber(std::string_view line) {
    return FiveDigits(line);
}

PostingHeader ParseHeaderLine(std::string_view line) {
    PostingHeader header;
    if (!IsHeaderLine(line)) {
        return header;
    }
    header.number = PostingNumber(line);
    const std::string_view title = Columns(line, kTitleColumn, std::string_view::npos);
    header.title = title;
    // A line that stops inside the sender field lacks only padding: what it holds is the field.
    header.senderId = TrimTrailingSpaces(Columns(line, kSenderColumn, kSenderWidth));
    header.replyTo = ReplyReference(title);
    header.dateTime = Columns(line, kDateTimeColumn, kDateTimeWidth);
    return header;
}

std::int32_t ReplyReference(std::string_view title) {
    if (title.size() < kReplyReferenceWidth || title.substr(0, 3) != "RE:" || title[8] != ' ') {
        return -1;
    }
    for (std::size_t i = 3; i < 8; ++i) {
        if (!IsDigit(title[i])) {
            return -1;
        }
    }
    return FiveDigits(title.substr(3, 5));
}

bool EndsBody(std::string_view line, std::int32_t currentNumber) {
    return IsHeaderLine(line) && PostingNumber(line) >= currentNumber;
}

TableFields CutTableFields(std::string_view line) {
    TableFields fields;
    fields.mark = Columns(line, kMarkColumn, 1);
    fields.dateTime = Columns(line, kDateTimeColumn, kDateTimeWidth);
    fields.senderId = TrimTrailingSpaces(Columns(line, kSenderColumn, kTableSenderWidth));
    fields.title = Columns(line, kTitleColumn, std::string_view::npos);
    fields.replyText = Columns(line, kReplyTextColumn, std::string_view::npos);
    return fields;
}

}  // namespace quorvan
