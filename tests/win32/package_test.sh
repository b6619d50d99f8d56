#!/usr/bin/env bash
# The Windows installer and zip as a user meets them, under Wine: a silent installation, the
# installed Quorvan.exe started with a parameter string and driven by real key presses into a
# golden archive, its help in Notepad, a silent uninstallation, and the zip unpacked into a
# folder with a Japanese name. scripts/windows-test.sh runs it in its Wine prefix and X display,
# once for each ANSI code page (the locale's):
#   tests/win32/package_test.sh BUILD-FOLDER DIST-FOLDER [SCREENSHOT-SUFFIX]
# Screenshots: BUILD-FOLDER/screenshots/installed-dialog.png and help-notepad.png, their names
# ending in the suffix before .png.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
dist=$(cd "$2" && pwd)
suffix=${3:-}
: "${WINEPREFIX:?the Wine prefix}" "${DISPLAY:?the X display}"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)
shots="$build/screenshots"
mkdir -p "$shots"

version=$(cat "$build/win32/version.txt")
setup="$dist/quorvan-$version-setup.exe"
zip="$dist/quorvan-$version-win64.zip"
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Quorvan"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvan.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvan'
files=(Quorvan.exe Quorvan.txt Quorvan-en.txt _image/rootmes1.gif _image/rootmes2.gif _image/rootmes4.gif
       _image/leafmes1.gif _image/leafmes2.gif _image/leafmes4.gif
       locale/en/LC_MESSAGES/quorvan.mo locale/ja/LC_MESSAGES/quorvan.mo)
main_caption='^ミルカトス・HTML形式ログ作成ソフト$'

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
step() {
    echo "== $*"
}

# The programs this script starts in the background, ended if it stops early.
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# The id of the first visible window whose title matches, waiting up to 60 seconds, and then a
# moment for the program to take the keyboard focus: a key pressed before that is lost.
wait_window() {
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1 ||
        true)
    [ -n "$window" ] && sleep 2
    echo "$window"
}
# Real key presses (XTEST) into the window, made the active one first.
press() {
    local window=$1
    shift
    timeout 20 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key "$@"
}
# Waits up to 30 seconds for a background program to end; false if it is still running.
wait_exit() {
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
registered() {
    timeout 60 "$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r'
}
# The installed uninstaller, silent. It copies itself to the temporary folder, starts the copy
# (~nsuN.tmp\Un.exe) and returns at once: this waits up to 60 seconds for the copy to end.
uninstall() {
    timeout 60 "$wine" 'C:\Program Files\Quorvan\uninstall.exe' /S ||
        fail "the uninstaller ended with status $?"
    for _ in $(seq 600); do
        pgrep -f '\\~nsu[^\\]*\.tmp\\Un\.exe' >/dev/null || return 0
        sleep 0.1
    done
    fail "the uninstaller's copy did not end"
}

step "silent installation"
timeout 120 "$wine" "$setup" /S || fail "the installer ended with status $?"
for file in "${files[@]}" uninstall.exe; do
    [ -f "$installed/$file" ] || fail "not installed: Program Files/Quorvan/$file"
done
# Notepad reads a file without a byte-order mark in the ANSI code page: the help must be CP932
# with CRLF line ends, the source's text (CP932's 0x8160 reads back as U+FF5E, not U+301C).
help="$installed/Quorvan.txt"
if [ "$(grep -c $'\r$' "$help")" -ne "$(wc -l <"$help")" ] ||
    ! cmp -s <(iconv -f CP932 -t UTF-8 "$help" | tr -d '\r' | sed 's/～/〜/g') \
        <(sed 's/～/〜/g' "$root/res/Quorvan-windows.txt"); then
    fail "the installed help file is not the Windows help text in CP932 with CRLF line ends"
fi
# The Windows help sends no one to a Linux path or to the command-line converter.
if iconv -f CP932 -t UTF-8 "$help" | grep -nE '/usr/|~/|quorvan-convert|右クリック'; then
    fail "the installed help file holds Linux details"
fi
# The Start-menu entry starts the installed program in the user's profile folder.
shortcut=$(lnkinfo "$start_menu" 2>&1) || fail "no Start-menu entry Quorvan.lnk"
grep -qE 'Local path[[:space:]]+: C:\\Program Files\\Quorvan\\Quorvan\.exe$' <<<"$shortcut" ||
    fail "the Start-menu entry does not start the installed program"
grep -qE 'Working directory[[:space:]]+: %USERPROFILE%$' <<<"$shortcut" ||
    fail "the Start-menu entry does not start in the user's profile folder"
registration=$(registered) || fail "no uninstall registration"
for value in 'DisplayName    REG_SZ    Quorvan' "DisplayVersion    REG_SZ    $version" \
    'Publisher    REG_SZ    Quorvan' \
    'UninstallString    REG_SZ    "C:\Program Files\Quorvan\uninstall.exe"' \
    'QuietUninstallString    REG_SZ    "C:\Program Files\Quorvan\uninstall.exe" /S' \
    'InstallLocation    REG_SZ    C:\Program Files\Quorvan' \
    'DisplayIcon    REG_SZ    C:\Program Files\Quorvan\Quorvan.exe,0' \
    'NoModify    REG_DWORD    0x1' 'NoRepair    REG_DWORD    0x1' 'EstimatedSize    REG_DWORD'; do
    grep -qF -- "$value" <<<"$registration" || fail "uninstall registration lacks: $value"
done

step "the installed program, driven by key presses"
# A golden case whose forum name has blanks and HTML's special characters and whose room name
# is Japanese; the output folder's name ends in 表, whose second byte in CP932 is 0x5C. The
# program starts in a folder without a help file of its own.
golden="$root/tests/golden/one-page-one-file"
{
    IFS= read -r forum
    IFS= read -r room
    IFS= read -r tree
    IFS= read -r message
} <"$golden/params.txt"
# The archive's pages take their icons from C:\quorvan-lane\_image, two folders up.
work="$drive_c/quorvan-lane"
output="$work/site/出力表"
rm -rf "$work"
mkdir -p "$output"
cp "$golden/input.log" "$work/input.log"
echo stale >"$output/old.html"
(cd "$work" && exec timeout 300 "$wine" 'C:\Program Files\Quorvan\Quorvan.exe' "$forum" FQUORV 12 \
    "$room" 'C:\quorvan-lane\input.log' 'C:\quorvan-lane\site\出力表' "$tree" "$message" \
    >"$build/installed-run.log" 2>&1) &
program=$!
started+=("$program")
dialog=$(wait_window "$main_caption")
if [ -z "$dialog" ]; then
    fail "the installed program's dialog did not appear"
else
    import -window root "$shots/installed-dialog$suffix.png"
    press "$dialog" Return
    # Yes to emptying the folder (its default button is No); Cancel to opening index.html.
    question=$(wait_window '^削除の確認$')
    if [ -n "$question" ]; then
        press "$question" y
    else
        fail "no question before emptying the folder"
    fi
    finished=$(wait_window '^ミルカトスログ作成ソフト$')
    if [ -n "$finished" ]; then
        press "$finished" Escape
    else
        fail "no message at the end of the run"
    fi
    # Yes to the icons the pages lack; the box that says where they went carries the program's
    # name.
    offer=$(wait_window '^アイコンの書き込み$')
    if [ -n "$offer" ]; then
        press "$offer" y
        written=$(wait_window '^Quorvan$')
        if [ -n "$written" ]; then
            import -window root "$shots/icons-written$suffix.png"
            press "$written" Return
        else
            fail "no message after the icons were written"
        fi
    else
        fail "no offer of the icons"
    fi
    for icon in rootmes1 rootmes2 rootmes4 leafmes1 leafmes2 leafmes4; do
        cmp -s "$root/examples/_image/$icon.gif" "$work/_image/$icon.gif" ||
            fail "the icon $icon.gif was not written beside the archive"
    done

    names() { (cd "$1" && find . -type f -printf '%f\n' | LC_ALL=C sort); }
    got=$(names "$output")
    want=$(names "$golden/expected")
    [ "$got" = "$want" ] || fail "the output folder holds ${got//$'\n'/ }, expected ${want//$'\n'/ }"
    for file in $want; do
        cmp "$golden/expected/$file" "$output/$file" || fail "$file differs from the golden one"
    done

    # The help button (Alt+H) opens the installed help in Notepad.
    press "$dialog" alt+h
    notepad=$(wait_window 'Quorvan\.txt')
    if [ -z "$notepad" ]; then
        fail "the help button opened no Notepad"
    else
        import -window root "$shots/help-notepad$suffix.png"
        timeout 60 "$wine" taskkill /im notepad.exe >/dev/null 2>&1 || true
    fi

    step "no uninstallation while the program runs"
    uninstall
    for file in "${files[@]}" uninstall.exe; do
        [ -f "$installed/$file" ] || fail "removed while the program ran: $file"
    done
    [ -f "$start_menu" ] || fail "the Start-menu entry was removed while the program ran"
    registered >/dev/null || fail "the registration was removed while the program ran"

    # Esc ends the program.
    press "$dialog" Escape
    wait_exit "$program" || fail "the program did not end on Esc"
fi

step "silent uninstallation"
uninstall
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the Start-menu entry is left"
! registered >/dev/null || fail "the uninstall registration is left"

step "the zip in a folder with a Japanese name"
portable="$drive_c/ソフト表示"
rm -rf "$portable"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
for file in "${files[@]}"; do
    [ -f "$portable/quorvan-$version-win64/$file" ] || fail "not in the zip: $file"
done
(cd "$work" && exec timeout 300 "$wine" "C:\\ソフト表示\\quorvan-$version-win64\\Quorvan.exe" \
    >"$build/portable-run.log" 2>&1) &
program=$!
started+=("$program")
dialog=$(wait_window "$main_caption")
if [ -z "$dialog" ]; then
    fail "the dialog of the zip's program did not appear"
else
    press "$dialog" Escape
    wait_exit "$program" || fail "the zip's program did not end on Esc"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failures in the installer and zip test" >&2
    exit 1
fi
echo "Installer and zip: passed. Screenshots: $shots/installed-dialog$suffix.png, $shots/help-notepad$suffix.png"
