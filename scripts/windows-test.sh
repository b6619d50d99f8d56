#!/usr/bin/env bash
# Cross-builds Quorvan.exe and the tests for Windows with Debian's mingw-w64, and runs every
# test under Wine twice, in an X server of its own: in a Japanese locale (ANSI code page 932)
# and in an English one (code page 1252, as on any Western Windows). The program must behave the
# same under both: the same golden archives, and no "?" for a character the code page lacks.
#   scripts/windows-test.sh [BUILD-FOLDER]       default: build/windows
# Then it makes the installer and the zip (scripts/package-windows.sh, into BUILD-FOLDER/dist)
# and tests them as a user meets them (tests/win32/package_test.sh), under both code pages too.
# Screenshots in BUILD-FOLDER/screenshots: dialog-wine.png and program-wine.png from the dialog
# test, installed-dialog.png and help-notepad.png from the installed program; the same names
# with -cp1252 from the run under code page 1252; dialog-english.png from the run under an English
# UI language.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}

# Packages: the cross compilers, GoogleTest's sources, Wine with its fonts, a Japanese Gothic
# for the dialog's font, the X server and a window manager, lnkinfo for the shortcut test,
# makensis and zip for the installer and the zip, and for their test unzip, xdotool's key
# presses and ImageMagick's screenshots.
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 fonts-wine
          fonts-ipafont-gothic xvfb xauth openbox locales liblnk-utils nsis zip unzip xdotool
          imagemagick)
"$root/scripts/install-deps.sh" --packages "${packages[@]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

# Wine takes each program's ANSI code page from its locale: ja_JP gives 932, en_US 1252.
for wanted in ja_JP en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8\$"; then
        if ! grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$wanted.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
        fi
        "${sudo_cmd[@]}" locale-gen >/dev/null
    fi
done
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
mkdir -p "$build"
# Wine takes only an absolute prefix.
build=$(cd "$build" && pwd)
export WINEPREFIX="$build/wineprefix"
# Debian keeps the 64-bit loader out of PATH; its "wine" wrapper warns about a 32-bit Wine.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# An X server of its own, with a window manager for the dialogs' frames and focus.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
openbox_pid=
cleanup() {
    timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
    timeout 60 "$wineserver" -w >/dev/null 2>&1 || true
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
openbox >"$build/openbox.log" 2>&1 &
openbox_pid=$!

# A fresh prefix: the dialog font's name maps to IPAPGothic, and the shell opens .txt and
# .html files with Wine's own programs.
rm -rf "$WINEPREFIX"
timeout 300 "$wine" wineboot --init >/dev/null 2>&1
reg() { timeout 120 "$wine" reg add "$@" /f >/dev/null; }
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic
reg 'HKCR\.txt' /ve /t REG_SZ /d txtfile
reg 'HKCR\txtfile\shell\open\command' /ve /t REG_SZ /d 'notepad.exe "%1"'
reg 'HKCR\.html' /ve /t REG_SZ /d htmlfile
reg 'HKCR\htmlfile\shell\open\command' /ve /t REG_SZ /d 'winebrowser.exe "%1"'
timeout 120 "$wineserver" -w
# One Wine server for every program of the build and the tests, instead of one started (and
# the prefix loaded) for each. Its background services start now, with no output of their own:
# started by a test, they would keep that test's output open, and ctest would wait for it.
timeout 60 "$wineserver" -p
timeout 120 "$wine" cmd /c exit </dev/null >/dev/null 2>&1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON -DQUORVAN_TESTS=ON
cmake --build "$build" -j2
[ -f "$build/win32/Quorvan.exe" ] || { echo "Quorvan.exe was not built"; exit 1; }
# Each locale's programs get its code page; the platform test checks that they did. Wine takes
# the code page from LC_CTYPE and the user's UI language from LC_MESSAGES: both runs keep a
# Japanese UI language, so the tests read the dialog's own texts under either code page (the
# English UI is tried once below).
code_pages=("ja_JP.UTF-8 932 " "en_US.UTF-8 1252 -cp1252")
for entry in "${code_pages[@]}"; do
    read -r locale code_page suffix <<<"$entry"
    echo "== the tests under code page $code_page"
    env -u LC_ALL LANG=$locale LC_CTYPE=$locale LC_MESSAGES=ja_JP.UTF-8 \
        QUORVAN_ANSI_CODE_PAGE=$code_page \
        ctest --test-dir "$build" --output-on-failure --timeout 300 -j2
    for shot in dialog-wine program-wine; do
        [ -s "$build/screenshots/$shot${suffix:-}.png" ] || { echo "no screenshot $shot${suffix:-}.png"; exit 1; }
    done
done
echo "Screenshots: $build/screenshots"

# The installer and the zip, installed, run, uninstalled and unpacked in this Wine prefix,
# under each code page.
"$root/scripts/package-windows.sh" "$build/dist" "$build"
for entry in "${code_pages[@]}"; do
    read -r locale code_page suffix <<<"$entry"
    echo "== the installer and the zip under code page $code_page"
    env -u LC_ALL LANG=$locale LC_CTYPE=$locale LC_MESSAGES=ja_JP.UTF-8 \
        "$root/tests/win32/package_test.sh" "$build" "$build/dist" "${suffix:-}"
    for shot in installed-dialog help-notepad; do
        [ -s "$build/screenshots/$shot${suffix:-}.png" ] || { echo "no screenshot $shot${suffix:-}.png"; exit 1; }
    done
done

# Under an English UI language the dialog speaks English: its caption, and a screenshot. Last,
# so that nothing of it can reach the steps above.
echo "== the dialog under an English UI language"
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 "$wine" "$build/win32/Quorvan.exe" </dev/null >/dev/null 2>&1 &
english_pid=$!
english=$(timeout 60 xdotool search --sync --onlyvisible --name '^Mirukatosu HTML Log Maker$' \
    2>/dev/null | head -n 1 || true)
if [ -z "$english" ]; then
    kill "$english_pid" 2>/dev/null || true
    echo "the dialog did not open in English under an English UI language"
    exit 1
fi
sleep 2
import -window "$english" "$build/screenshots/dialog-english.png"
xdotool windowactivate --sync "$english" key Escape >/dev/null 2>&1 || true
for _ in $(seq 300); do
    kill -0 "$english_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$english_pid" 2>/dev/null || true
