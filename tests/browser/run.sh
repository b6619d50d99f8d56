#!/usr/bin/env bash
# Converts examples/sample.log with the given quorvan-convert into a temporary site and opens
# the archive in headless Chromium (archive_test.mjs says what is checked). Builds nothing.
#   tests/browser/run.sh QUORVAN-CONVERT [SCREENSHOT.png]
# Needs node, npm and Chromium (/usr/bin/chromium, or the path in QUORVAN_CHROMIUM). Exits 0
# when every check passed, 1 when one failed (each failure is printed), 2 on a usage error.
set -euo pipefail

source "$(dirname "$0")/browser_setup.sh" "$@"

# The archive lies two folder levels below the site, whose _image/ holds the icons.
site=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-site.XXXXXX")
trap 'rm -rf -- "$site"' EXIT
archive=archive/room12
mkdir -p "$site/$archive" "$site/_image"
cp "$repo"/examples/_image/*.gif "$site/_image/"

forum='趣味のフォーラム'
room='雑談会議室'
if ! log=$("$convert" --yes -- "$forum" FHOBBY 12 "$room" "$repo/examples/sample.log" \
        "$site/$archive" 2 3 </dev/null 2>&1); then
    echo "FAIL quorvan-convert did not convert examples/sample.log:" >&2
    echo "$log" >&2
    exit 1
fi

QUORVAN_CHROMIUM="$chromium" node "$here/archive_test.mjs" \
    "$site" "$archive" "$forum" "$room" "${screenshot[@]}"
