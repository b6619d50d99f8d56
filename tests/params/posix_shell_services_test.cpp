/*
 * Checks that the POSIX shell services answer from the running process, report no choice where a
 * menu or file chooser would be needed, and make paths absolute by joining text alone.
 */
#include "platform/posix/posix_shell_services.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvan {
namespace {

TEST(PosixShellServices, AnswersFromTheProcessWithoutAGui) {
    CPosixShellServices shell;
    EXPECT_EQ(shell.CurrentDirectory(), std::filesystem::current_path().string());
    EXPECT_EQ(shell.ProgramPath(), std::filesystem::read_symlink("/proc/self/exe").string());
    // The commands offered are 1 and 2, so a result of 0 or less selects neither.
    EXPECT_LE(shell.ShowPopupMenu({{1, "create"}, {0, ""}, {2, "load"}}, ScreenPoint{1, 2}), 0);
    EXPECT_EQ(shell.ChooseOpenFile(OpenFileRequest{}), std::nullopt);
    EXPECT_GE(shell.NameLimits().maxNameBytes, 255u);
    EXPECT_GT(shell.NameLimits().maxPathBytes, shell.NameLimits().maxNameBytes);
}

TEST(PosixShellServices, AbsolutePathJoinsTheCurrentDirectoryWithoutResolvingAnything) {
    CPosixShellServices shell;
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(shell.AbsolutePath("out"), current + "/out");
    // A link before ".." makes "a/.." another folder than ".": the system resolves it on use.
    EXPECT_EQ(shell.AbsolutePath("a/../out/"), current + "/a/../out/");
    EXPECT_EQ(shell.AbsolutePath("/srv/out"), "/srv/out");
    // An empty path stays empty instead of turning into the current directory.
    EXPECT_EQ(shell.AbsolutePath(""), "");
}

}  // namespace
}  // namespace quorvan
