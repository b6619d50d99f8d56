#include "params/command_line.h"

#include <algorithm>
#include <cstddef>

namespace quorvan {

namespace {

constexpr unsigned char kBlankMax = ' ';
constexpr unsigned char kQuote = '"';

unsigned char ByteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

}  // namespace

std::string_view CommandLineAfterProgramName(std::string_view commandLine,
                                             LeadByteTest isLeadByte) {
    const std::size_t end = std::min(commandLine.find('\0'), commandLine.size());
    std::size_t at = 0;
    bool quoted = false;
    while (at < end) {
        const unsigned char byte = ByteAt(commandLine, at);
        if (byte <= kBlankMax && !quoted) {
            break;
        }
        if (byte == kQuote) {
            quoted = !quoted;
        }
        // No trail byte is a blank or a double quote, so a character is passed whole.
        at += isLeadByte(byte) && at + 1 < end ? std::size_t{2} : std::size_t{1};
    }
    while (at < end && ByteAt(commandLine, at) <= kBlankMax) {
        ++at;
    }
    return commandLine.substr(at, end - at);
}

}  // namespace quorvan
