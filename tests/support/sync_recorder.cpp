/*
 * Records flushes and renames by defining fsync, fdatasync and rename in the program itself, ahead
 * of the C library's. Each one notes the call and then hands it to the next definition. These
 * functions have no object to reach, so the record is global, guarded by one mutex, and kept only
 * while a CSyncRecorder has switched it on.
 */
#include "tests/support/sync_recorder.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>

namespace quorvan::test {
namespace {

std::mutex g_mutex;
bool g_recording = false;
std::vector<SyncCall> g_calls;

void Record(SyncCall call) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_recording) {
        g_calls.push_back(std::move(call));
    }
}

std::string PathOf(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives an empty path.
    const ssize_t length = readlink(link.c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// The next definition of `name` after this program's own: the C library's (or a sanitizer's
// in front of it).
template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

CSyncRecorder::CSyncRecorder() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_recording = true;
}

CSyncRecorder::~CSyncRecorder() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_recording = false;
    g_calls.clear();
}

std::vector<SyncCall> CSyncRecorder::Calls() const {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

bool CSyncRecorder::FlushedBeforeRenamedTo(const std::string& to) const {
    const std::vector<SyncCall> calls = Calls();
    // Searches backwards for the last rename to the target; the test precedes the decrement, so
    // three calls are visited as 2, 1, 0 without wrapping.
    for (std::size_t i = calls.size(); i-- > 0;) {
        if (calls[i].kind == SyncCall::Kind::kRename && calls[i].to == to) {
            // Only earlier calls count: sync a, rename a to b gives true; rename a to b, sync a
            // gives false.
            for (std::size_t j = 0; j < i; ++j) {
                if (calls[j].kind == SyncCall::Kind::kSync && calls[j].path == calls[i].path) {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

}  // namespace quorvan::test

// The calls themselves, in front of the system's.
extern "C" int fsync(int fd) {
    // Looked up once, on the first call; calling fsync by name here would recurse.
    static const auto next = quorvan::test::Next<int(int)>("fsync");
    quorvan::test::Record({quorvan::test::SyncCall::Kind::kSync, quorvan::test::PathOf(fd), {}});
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = quorvan::test::Next<int(int)>("fdatasync");
    quorvan::test::Record({quorvan::test::SyncCall::Kind::kSync, quorvan::test::PathOf(fd), {}});
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = quorvan::test::Next<int(const char*, const char*)>("rename");
    // The source as /proc would name its descriptor, links in the path resolved.
    char resolved[PATH_MAX];
    // Recorded before the rename, while the source still exists for realpath to resolve; the
    // result then compares equal to the path PathOf gave for its flush.
    quorvan::test::Record({quorvan::test::SyncCall::Kind::kRename,
                           realpath(from, resolved) != nullptr ? resolved : from, to});
    return next(from, to);
}
