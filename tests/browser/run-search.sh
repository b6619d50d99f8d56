#!/usr/bin/env bash
# Converts a generated log with --search in every message mode and searches it in headless
# Chromium over file:// and over a loopback web server that labels .js as UTF-8
# (search_test.mjs says what is checked). Builds nothing.
#   tests/browser/run-search.sh QUORVAN-CONVERT [SCREENSHOT-PREFIX]
# quorvan-genlog is taken from beside quorvan-convert's build (bench/quorvan-genlog).
set -euo pipefail

source "$(dirname "$0")/browser_setup.sh" "$@"

genlog=$(dirname "$convert")/../bench/quorvan-genlog
if [ ! -x "$genlog" ]; then
    echo "FAIL no quorvan-genlog at $genlog" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-search.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
"$genlog" 5000 "$work/room.log" 7 2>/dev/null
mkdir -p "$work/_image"
cp "$repo"/examples/_image/*.gif "$work/_image/"
for mode in 0 1 2 3; do
    mkdir -p "$work/archive/m$mode"
    if ! log=$("$convert" --yes --search -- 趣味のフォーラム FHOBBY 12 雑談会議室 "$work/room.log" \
            "$work/archive/m$mode" 2 "$mode" </dev/null 2>&1); then
        echo "FAIL quorvan-convert --search did not convert the generated log:" >&2
        echo "$log" >&2
        exit 1
    fi
done

# A site of two rooms, and its search over both.
printf 'F\tG\t1\t雑談\t%s\nF\tG\t2\t見本\t%s\n' "$work/room.log" "$repo/examples/sample.log" \
    >"$work/rooms.tsv"
if ! log=$("$convert" --yes --search --site "$work/site" "$work/rooms.tsv" 2 3 </dev/null 2>&1); then
    echo "FAIL quorvan-convert --site --search did not convert the site:" >&2
    echo "$log" >&2
    exit 1
fi

QUORVAN_CHROMIUM="$chromium" node "$here/search_test.mjs" "$work" "${screenshot[@]}"
