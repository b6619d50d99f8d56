#!/usr/bin/env bash
# Runs a cross-built program under Wine for ctest and GoogleTest's discovery:
#   cmake/wine-run.sh WINE PROGRAM [ARGUMENT...]
# Every start is bounded, so that a program stuck in a window that nobody answers cannot hold up
# a build or a test run. A start that fails before the program writes anything at all is Wine's
# failure, not the program's (a test program prints its banner first; seen once in hundreds of
# starts, ending at once with no output): it is started once more, and says so. The program's
# standard output and error are handed on as they were, each whole once it has ended.
set -u
wine=$1
shift
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -f -- "$out" "$err"' EXIT
for attempt in 1 2; do
    timeout --kill-after=10 300 "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ]; then
        break
    fi
    echo "wine-run: $1 ended with status $status before writing anything; started once more" >&2
done
cat -- "$out"
cat -- "$err" >&2
exit "$status"
