#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of the engine, the platform
# layer and the Linux programs, as BUILD (a configured build with the dialog, whose
# compile_commands.json it reads) compiles them. Any finding fails. The Windows sources are
# compiled by mingw only and are left out.
#   scripts/check-tidy.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-tidy.sh BUILD}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 2; }

mapfile -t files < <(git ls-files 'platform/*.cpp' 'log/*.cpp' 'threads/*.cpp' 'html/*.cpp' \
    'search/*.cpp' 'convert/*.cpp' 'params/*.cpp' 'dialog/*.cpp' 'cli/*.cpp' 'app/*.cpp' |
    grep -v '^platform/win32/')
# The build's flags are g++'s: clang does not know all of its warning options.
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
        --extra-arg=-Wno-unknown-warning-option 2>/dev/null; then
    echo "clang-tidy: findings above (checks: .clang-tidy)" >&2
    exit 1
fi
echo "clang-tidy: ${#files[@]} files clean"
