#!/usr/bin/env bash
# Converts the golden site's list (tests/golden-site/list.tsv: two forums, three rooms) with
# quorvan-convert --site into a temporary folder and walks it in headless Chromium, served by a
# local web server as a site is (site_test.mjs says what is checked). Builds nothing.
#   tests/browser/run-site.sh QUORVAN-CONVERT [SCREENSHOT.png]
# Needs node, npm and Chromium (/usr/bin/chromium, or the path in QUORVAN_CHROMIUM). Exits 0
# when every check passed, 1 when one failed (each failure is printed), 2 on a usage error.
set -euo pipefail

source "$(dirname "$0")/browser_setup.sh" "$@"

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
