#pragma once

// What reaches the disk, as the system is asked for it: a test program that uses CSyncRecorder
// has this process's fsync, fdatasync and rename calls pass through a recorder of its own before
// they reach the system. POSIX only.
#include <string>
#include <vector>

namespace quorvan::test {

struct SyncCall {
    enum class Kind { kSync, kRename };
    Kind kind;
    // The file flushed, or a rename's source: its path with every link resolved.
    std::string path;
    std::string to;  // a rename's target, as it was given
};

// Records the calls of every thread while it lives; one at a time.
class CSyncRecorder {
  public:
    CSyncRecorder();
    ~CSyncRecorder();
    CSyncRecorder(const CSyncRecorder&) = delete;
    CSyncRecorder& operator=(const CSyncRecorder&) = delete;

    // The calls so far, in the order they were made.
    [[nodiscard]] std::vector<SyncCall> Calls() const;
    // Whether the last file renamed to `to` was flushed under the name it had, before that
    // rename. False when nothing was renamed to `to`.
    [[nodiscard]] bool FlushedBeforeRenamedTo(const std::string& to) const;
};

}  // namespace quorvan::test
