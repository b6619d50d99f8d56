#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/pass_status.h"

namespace quorvan {

// Writes `parts`, one after the other, as the whole file `path`, created or emptied first. On a
// failure the result names `path` with the file system's reason, read where the failure
// happened; the file is closed in any case.
inline PassResult WriteWholeFile(FileSystem& fs, const std::string& path,
                                 std::initializer_list<std::string_view> parts) {
    std::unique_ptr<File> file = fs.Open(path, OpenMode::kWriteCreateAlways);
    if (!file) {
        return {PassStatus::kOpenFailed, path, fs.LastError()};
    }
    for (const std::string_view part : parts) {
        if (!file->Write(part)) {
            PassResult failed{PassStatus::kWriteFailed, path, fs.LastError()};
            (void)file->Close();
            return failed;
        }
    }
    if (!file->Close()) {
        return {PassStatus::kWriteFailed, path, fs.LastError()};
    }
    return {};
}
inline PassResult WriteWholeFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
    return WriteWholeFile(fs, path, {bytes});
}

}  // namespace quorvan
