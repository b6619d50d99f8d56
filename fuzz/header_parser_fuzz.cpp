// The header parser over any line. Oracles: no byte past the line's end is read (each line lies
// in a heap block of exactly its size, so AddressSanitizer catches any such read); the parsed
// fields lie in the line and agree with the shape test and with the columns read directly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "log/log_format.h"

namespace {

using quorvan::PostingHeader;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// The shape written out column by column.
bool HasHeaderShape(std::string_view line) {
    if (line.size() < 21) {
        return false;
    }
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 9u, 10u, 12u, 13u, 15u, 16u, 18u, 19u}) {
        if (!IsDigit(line[i])) {
            return false;
        }
    }
    return line[5] == ' ' && line[14] == ' ' && line[20] == ' ' && line[8] == '/' &&
           line[11] == '/' && line[17] == ':';
}

bool Inside(std::string_view part, std::string_view line) {
    return part.empty() ||
           (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

void CheckLine(std::string_view line) {
    const bool header = quorvan::IsHeaderLine(line);
    Check(header == HasHeaderShape(line));
    const PostingHeader parsed = quorvan::ParseHeaderLine(line);
    if (!header) {
        Check(parsed.number == 0 && parsed.replyTo == -1 && parsed.dateTime.empty() &&
              parsed.senderId.empty() && parsed.title.empty());
        Check(!quorvan::EndsBody(line, 0));
    } else {
        std::int32_t number = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            number = number * 10 + (line[i] - '0');
        }
        Check(parsed.number == number && quorvan::PostingNumber(line) == number);
        Check(Inside(parsed.dateTime, line) && Inside(parsed.senderId, line) &&
              Inside(parsed.title, line));
        Check(parsed.dateTime == line.substr(6, 14));
        Check(parsed.title == (line.size() > 40 ? line.substr(40) : std::string_view{}));
        const std::string_view senderField = line.substr(21, 19);
        Check(senderField.starts_with(parsed.senderId));
        Check(parsed.senderId.empty() || parsed.senderId.back() != ' ');
        for (std::size_t i = parsed.senderId.size(); i < senderField.size(); ++i) {
            Check(senderField[i] == ' ');
        }
        Check(parsed.replyTo == quorvan::ReplyReference(parsed.title));
        if (parsed.replyTo != -1) {
            Check(parsed.title.starts_with("RE:") && parsed.title[8] == ' ');
            Check(parsed.replyTo == std::atoi(std::string(parsed.title.substr(3, 5)).c_str()));
        }
        Check(quorvan::EndsBody(line, number) && !quorvan::EndsBody(line, number + 1));
    }
    const quorvan::TableFields fields = quorvan::CutTableFields(line);
    Check(Inside(fields.mark, line) && Inside(fields.dateTime, line) &&
          Inside(fields.senderId, line) && Inside(fields.title, line) &&
          Inside(fields.replyText, line));
    Check(fields.senderId.size() <= 18 && fields.dateTime.size() <= 14 && fields.mark.size() <= 1);
    Check(fields.title == (line.size() > 40 ? line.substr(40) : std::string_view{}));
    Check(fields.replyText == (line.size() > 49 ? line.substr(49) : std::string_view{}));
    if (header) {
        Check(std::string_view(parsed.senderId).starts_with(fields.senderId));
    }
}

// Checks `bytes` as a line held in a block of exactly its size.
void CheckExact(const std::uint8_t* bytes, std::size_t size) {
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size > 0) {
        std::memcpy(copy.get(), bytes, size);
    }
    CheckLine(std::string_view(copy.get(), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input as one line, then each of its LF-separated lines.
    CheckExact(data, size);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            CheckExact(data + start, i - start);
            start = i + 1;
        }
    }
    return 0;
}
