#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvan::test {

// What a finished program left: its exit status (-1 when a signal ended it), standard output
// and standard error.
struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args` in the folder `folder`, standard input /dev/null (no terminal),
// standard output and error caught in files of `folder` ("stdout", "stderr"). `environment`
// entries ("NAME=value") are set in the child on top of the test's own.
ProgramResult RunProgram(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

}  // namespace quorvan::test
