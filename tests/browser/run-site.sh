#!/usr/bin/env bash
# Converts the golden site's list (tests/golden-site/list.tsv: two forums, three rooms) with
# quorvan-convert --site into a temporary folder and walks it in headless Chromium, served by a
# local web server as a site is (site_test.mjs says what is checked). Builds nothing.
#   tests/browser/run-site.sh QUORVAN-CONVERT [SCREENSHOT.png]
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

# The pinned test dependency, as run.sh installs it.
stamp="$here/node_modules/.quorvan-package-lock.json"
if ! cmp -s "$here/package-lock.json" "$stamp"; then
    (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$here/package-lock.json" "$stamp"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-site.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
site="$work/site"
if ! log=$("$convert" --site "$site" --yes "$repo/tests/golden-site/list.tsv" 2 2 \
        </dev/null 2>&1); then
    echo "FAIL quorvan-convert --site did not convert tests/golden-site/list.tsv:" >&2
    echo "$log" >&2
    exit 1
fi

QUORVAN_CHROMIUM="$chromium" node "$here/site_test.mjs" "$site" "${screenshot[@]}"
