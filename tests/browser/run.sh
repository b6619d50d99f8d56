#!/usr/bin/env bash
# Converts examples/sample.log with the given quorvan-convert into a temporary site and opens
# the archive in headless Chromium (archive_test.mjs says what is checked). Builds nothing.
#   tests/browser/run.sh QUORVAN-CONVERT [SCREENSHOT.png]
# Needs node, npm and Chromium (/usr/bin/chromium, or the path in QUORVAN_CHROMIUM). Exits 0
# when every check passed, 1 when one failed (each failure is printed), 2 on a usage error.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 QUORVAN-CONVERT [SCREENSHOT.png]" >&2
    exit 2
fi
convert=$(realpath -- "$1")
screenshot=()
if [ $# -eq 2 ]; then
    screenshot=("$(realpath -m -- "$2")")
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
chromium=${QUORVAN_CHROMIUM:-/usr/bin/chromium}

if [ ! -x "$convert" ]; then
    echo "FAIL $convert is not an executable quorvan-convert" >&2
    exit 1
fi
if [ ! -x "$chromium" ]; then
    echo "FAIL no Chromium at $chromium (Debian package chromium)" >&2
    exit 1
fi

# The pinned test dependency, installed again only when the lock file changed. Its install
# scripts are not run and it downloads no browser: the test drives Debian's Chromium.
stamp="$here/node_modules/.quorvan-package-lock.json"
if ! cmp -s "$here/package-lock.json" "$stamp"; then
    (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$here/package-lock.json" "$stamp"
fi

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
