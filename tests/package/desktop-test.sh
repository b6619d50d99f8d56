#!/usr/bin/env bash
# The installed desktop program as a file manager's user meets it: a parameter shortcut saved by
# the installed quorvan-convert is opened as a double-click opens it (gio open, through the MIME
# type and the desktop entry the package registered). The dialog it starts must be filled from
# the shortcut, convert on Enter, decline to open the result on Escape and write the icons when
# the offer is answered with Enter. The archive must be the command line's, byte for byte, and
# show every icon in Chromium (when the browser test's driver is set up).
#   tests/package/desktop-test.sh WORK-FOLDER [SCREENSHOT.png]
# Run by deb-test.sh while the package is installed, inside a display of its own (xvfb-run);
# needs gio (libglib2.0-bin) and xdotool.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
work=$1
screenshot=${2:-}

fail() {
    echo "desktop-test: $*" >&2
    [ -f "$work/quorvan.err" ] && sed 's/^/  Quorvan: /' "$work/quorvan.err" >&2
    exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no display (run it under xvfb-run)"

# A user of their own: no earlier choice of application, no cache of theirs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CURRENT_DESKTOP=X-Generic
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

site="$work/desktop-site"
out="$site/archive/room12"
mkdir -p "$out" "$work/desktop-reference"
cp examples/sample.log "$work/room12.log"
shortcuts="$work/shortcuts"
mkdir -p "$shortcuts"
(cd "$shortcuts" && /usr/bin/quorvan-convert --save-shortcut "趣味のフォーラム" FHOBBY 12 \
    "雑談会議室" "$work/room12.log" "$out" 2 3 >"$work/save.out" 2>&1) ||
    fail "--save-shortcut: $(cat "$work/save.out")"
lnk=$(find "$shortcuts" -name '*.lnk' | head -n 1)
[ -n "$lnk" ] || fail "--save-shortcut wrote no .lnk file"

echo "== the shortcut's type and its application"
type=$(gio info -a standard::content-type "$lnk" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-ms-shortcut ] || fail "a .lnk file is $type"
default=$(gio mime application/x-ms-shortcut | sed -n 1p)
[[ $default == *quorvan.desktop* ]] || fail "shortcuts are not opened with Quorvan: $default"

echo "== opening the shortcut as a double-click does"
# A Quorvan left from before is ended first, and gone before the shortcut is opened: the newest
# Quorvan found after it must be the one the shortcut started, not one still ending.
pkill -x Quorvan 2>/dev/null || true
for _ in $(seq 50); do
    pgrep -x Quorvan >/dev/null || break
    sleep 0.1
done
pgrep -x Quorvan >/dev/null && fail "a Quorvan from before did not end"
gio open "$lnk" 2>"$work/gio.err" || fail "gio open: $(cat "$work/gio.err")"
pid=
for _ in $(seq 100); do
    pid=$(pgrep -n -x Quorvan || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || fail "gio open started no Quorvan"
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The program's visible windows, oldest first: the dialog, then any box above it.
windows() {
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort -n || true
}
# Waits until the newest visible window differs from $1 and the count is $2; prints its id.
wait_for_window() {
    local before=$1 count=$2 list newest
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || fail "Quorvan ended while a window was awaited"
        list=$(windows)
        newest=$(tail -n 1 <<<"$list")
        if [ -n "$newest" ] && [ "$newest" != "$before" ] && [ "$(wc -l <<<"$list")" -eq "$count" ]; then
            sleep 0.5 # let it draw and take its default button
            echo "$newest"
            return 0
        fi
        sleep 0.1
    done
    fail "no new window (had: $(windows | tr '\n' ' '))"
}
press() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers "$2"
}

dialog=$(wait_for_window "" 1)
if [ -n "$screenshot" ] && command -v import >/dev/null; then
    import -window root "${screenshot%.png}-dialog.png" || true
fi
press "$dialog" Return
box=$(wait_for_window "$dialog" 2) # finished: open the result?
press "$box" Escape
offer=$(wait_for_window "$box" 2) # the icons are missing: write them?
press "$offer" Return
report=$(wait_for_window "$offer" 2) # where they went
press "$report" Return
wait_for_window "$report" 1 >/dev/null
press "$dialog" Escape
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the dialog did not close on Escape"

echo "== the dialog's archive"
/usr/bin/quorvan-convert --yes "趣味のフォーラム" FHOBBY 12 "雑談会議室" "$work/room12.log" \
    "$work/desktop-reference" 2 3 >/dev/null 2>&1 || fail "quorvan-convert failed"
diff -r "$work/desktop-reference" "$out" >/dev/null ||
    fail "the dialog's archive differs from the command line's"
for name in rootmes1 rootmes2 rootmes4 leafmes1 leafmes2 leafmes4; do
    cmp -s "$site/_image/$name.gif" "$repo/examples/_image/$name.gif" ||
        fail "the dialog did not write _image/$name.gif"
done
[ "$(find "$site" -mindepth 1 -maxdepth 1 | sort | tr '\n' ' ')" = \
    "$site/_image $site/archive " ] || fail "the dialog wrote more than the archive and _image"

if [ -x /usr/bin/chromium ] && [ -d tests/browser/node_modules/playwright-core ]; then
    echo "== the dialog's archive in Chromium"
    QUORVAN_CHROMIUM=/usr/bin/chromium node tests/browser/archive_test.mjs \
        "$site" archive/room12 "趣味のフォーラム" "雑談会議室" ${screenshot:+"$screenshot"} ||
        fail "the dialog's archive in Chromium"
else
    echo "== (Chromium or the browser test's driver missing: the archive is not opened)"
fi
echo "desktop-test: the shortcut opened the dialog, which converted and wrote the icons"
