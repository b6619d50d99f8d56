#include "params/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "log/shift_jis.h"

namespace quorvan {
namespace {

// Command lines in CP932, as GetCommandLineA gives them on a Japanese system. ツール is
// 83 63 81 5B 83 8B, 趣味の部屋 begins with 8E EF, 表 is 95 5C.
TEST(CommandLineAfterProgramName, StepsOverTheNameAndTheBlanksAfterIt) {
    struct Case {
        std::string_view commandLine;
        std::string_view arguments;
    };
    const Case cases[] = {
        {"Quorvan.exe a b", "a b"},
        {"Quorvan.exe", ""},
        {"Quorvan.exe   ", ""},
        {"", ""},
        {"Quorvan.exe \t \"a\"  \"b\" ", "\"a\"  \"b\" "},  // only the blanks after the name
        {"\"C:\\Program Files\\Quorvan.exe\" \"x y\" 1", "\"x y\" 1"},
        {"\"C:\\Program Files\\Quorvan.exe\"\"x\" 1", "1"},  // the name runs on to a blank
        // An unquoted first value in Japanese is a value, not a blank.
        {"Quorvan.exe \x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae FABCDE 12",
         "\x8e\xef\x96\xa1\x82\xcc\x95\x94\x89\xae FABCDE 12"},
        // A program in a folder with a Japanese name, quoted or not.
        {"C:\\\x83\x63\x81\x5b\x83\x8b\\Quorvan.exe \"\x8e\xef\x96\xa1\" \"F\"",
         "\"\x8e\xef\x96\xa1\" \"F\""},
        {"\"C:\\\x83\x63\x81\x5b\x83\x8b\\Quorvan.exe\" \x8e\xef\x96\xa1 F", "\x8e\xef\x96\xa1 F"},
        {"C:\\\x95\x5c\\Quorvan.exe 1", "1"},
        {"C:\\a\x95", ""},  // a lead byte at the end has no trail byte
        {std::string_view("Quorvan.exe a\0b", 15), "a"},  // a NUL ends the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.commandLine)));
        const std::string_view arguments =
            CommandLineAfterProgramName(c.commandLine, IsCp932LeadByte);
        EXPECT_EQ(arguments, c.arguments);
        // What WinMain hands on: the rest of the line as a C string.
        EXPECT_EQ(std::string(arguments.data()), c.arguments);
    }
}

}  // namespace
}  // namespace quorvan
