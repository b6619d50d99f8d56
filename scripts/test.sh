#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: first under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the threaded passes' tests under ThreadSanitizer, then in
# the Release build.
#   scripts/test.sh          everything, as CI runs it
#   scripts/test.sh quick    the inner loop: one Debug build without the dialog, and its tests
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

if [ "${1:-}" = quick ]; then
    scripts/install-deps.sh quick
    scripts/check-layers.sh
    cmake -S . -B build/quick -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_WERROR=ON \
        -DQUORVAN_TESTS=ON -DQUORVAN_GUI=OFF >/dev/null
    cmake --build build/quick -j "$jobs"
    ctest --test-dir build/quick --output-on-failure -j "$jobs"
    exit 0
fi

scripts/install-deps.sh test
scripts/check-format.sh
scripts/check-layers.sh

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_WERROR=ON \
    -DQUORVAN_TESTS=ON -DQUORVAN_GUI=ON -DQUORVAN_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
# clang-tidy over the programs' sources as this build compiles them (the checks: .clang-tidy).
scripts/check-tidy.sh build/asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The passes that work on threads of their own (the message writer behind the walk, the footer
# pass, the tree pages) and the run that drives them, under ThreadSanitizer: only their three test
# programs are built; the rest of the tree starts no thread. A test program whose target is not
# built shows up as NAME_NOT_BUILT, and a fuzz replay as not run: both are left out here.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_WERROR=ON \
    -DQUORVAN_TESTS=ON -DQUORVAN_GUI=OFF -DQUORVAN_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs" \
    --target message_writer_test archive_writers_test conversion_run_test search_test
TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -E '_NOT_BUILT$|^fuzz_replay'

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON \
    -DQUORVAN_TESTS=ON -DQUORVAN_GUI=ON -DQUORVAN_NO_EXCEPTIONS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The sample's archive in a real browser: frames, Shift-JIS text, links, icons.
tests/browser/run.sh build/release/cli/quorvan-convert build/release/screenshots/archive.png
# A whole site (two forums, three rooms), walked from its index down to the postings and back.
tests/browser/run-site.sh build/release/cli/quorvan-convert build/release/screenshots/site.png
# The search files of every message mode: exact and complete from a disk and from a server.
tests/browser/run-search.sh build/release/cli/quorvan-convert build/release/screenshots/search

# The Debian package of the Release build: lintian, the validators, install, use (the dialog
# opened from a shortcut, its archive in Chromium through the browser tests' driver) and purge.
tests/package/deb-test.sh build/release

# The Windows build, cross-compiled with mingw-w64 and tested under Wine (code page 932).
scripts/windows-test.sh build/windows
