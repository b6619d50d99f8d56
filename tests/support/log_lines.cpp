/*
 * Builds log header lines for tests, formatting the leading columns in a small buffer and
 * appending the title whole, whatever its length.
 */
#include "tests/support/log_lines.h"

#include <cstdio>

namespace quorvan::test {

std::string HeaderLine(int number, std::string_view dateTime, std::string_view sender,
                       std::string_view title) {
    char head[64];
    std::snprintf(head, sizeof head, "%05d %.*s %-19.*s", number, static_cast<int>(dateTime.size()),
                  dateTime.data(), static_cast<int>(sender.size()), sender.data());
    return head + std::string(title);
}

}  // namespace quorvan::test
