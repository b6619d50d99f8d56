# Sourced by the browser tests: takes their arguments (QUORVAN-CONVERT [SCREENSHOT.png]), checks
# the converter and Chromium, and installs the pinned test dependency. Sets convert, screenshot,
# here, repo and chromium.

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 QUORVAN-CONVERT [SCREENSHOT.png]" >&2
    exit 2
fi
convert=$(realpath -- "$1")
screenshot=()
if [ $# -eq 2 ]; then
    screenshot=("$(realpath -m -- "$2")")
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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
