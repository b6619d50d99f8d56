#pragma once

#include <string>
#include <string_view>

namespace quorvan::test {

// A header line as a log carries it: the posting number in five digits, a space, the date and
// time ("YY/MM/DD HH:MM"), a space, the sender padded with spaces to 19 columns, then the title.
// Texts are taken as bytes.
std::string HeaderLine(int number, std::string_view dateTime, std::string_view sender,
                       std::string_view title);

}  // namespace quorvan::test
