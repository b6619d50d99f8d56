#!/usr/bin/env bash
# Checks that the engine's folders include only their own headers and those of the layers
# beneath them, bottom up: platform/ (the interfaces, their implementations and the fakes, every
# file of it), log/, threads/, html/, convert/; i18n/, the message catalogs, includes nothing of
# the program's and stands beneath everything that shows a text, the Windows message boxes of
# platform/ included; params/ stands beside them on the interfaces alone; dialog/, the
# main dialog's model, stands above them all, beneath the front ends. The link check in
# tests/layers/ does the same for the symbols the libraries call.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [platform]="platform i18n"
    [i18n]="i18n"
    [log]="log platform"
    [threads]="threads log platform"
    [html]="html threads log platform"
    [search]="search html threads log platform"
    [convert]="convert search html threads log i18n platform"
    [params]="params i18n platform"
    [dialog]="dialog convert search html threads log params i18n platform"
)
status=0
for folder in "${!allowed[@]}"; do
    # Every file of the folder, those of its subfolders too (platform/posix/, platform/win32/,
    # platform/fake/).
    mapfile -t files < <(git ls-files "$folder/*.cpp" "$folder/*.h")
    for file in "${files[@]}"; do
        while IFS= read -r included; do
            top=${included%%/*}
            if [[ " ${allowed[$folder]} " != *" $top "* ]]; then
                echo "$file includes $included, which $folder/ may not reach" >&2
                status=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
    done
done
[ "$status" = 0 ] && echo "layers: every engine folder includes only the layers beneath it"
exit "$status"
