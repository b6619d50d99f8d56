/*
 * Runs a program as a child process and gathers what it leaves. The child points its standard
 * streams at files and then becomes the program through execv. The parent reads those files only
 * after the wait, when the child has finished writing; with files instead of pipes, large output
 * cannot block it.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/files.h"

namespace quorvan::test {

ProgramResult RunProgram(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    const std::filesystem::path outPath = folder / "stdout";
    const std::filesystem::path errPath = folder / "stderr";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) {
            // _exit, not exit: the child must not run the parent's exit handlers or flush its
            // copied stdio buffers.
            _exit(127);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        for (const std::string& entry : environment) {
            putenv(strdup(entry.c_str()));  // putenv keeps the string; exec replaces it all
        }
        std::string path = program;
        // execv wants mutable char pointers; these copies must stay unchanged once argv points
        // into them.
        std::vector<std::string> copies = args;
        std::vector<char*> argv{path.data()};
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

}  // namespace quorvan::test
