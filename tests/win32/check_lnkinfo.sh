#!/bin/sh
# Checks with Debian's lnkinfo (liblnk-utils), a reader independent of the system that wrote
# it, that the Windows build's shortcut holds the parameter string as its arguments.
set -eu
file=$1
command -v lnkinfo >/dev/null || { echo "lnkinfo is missing (Debian: liblnk-utils)"; exit 1; }
[ -f "$file" ] || { echo "no shortcut at $file: run the Windows dialog test first"; exit 1; }
info=$(lnkinfo "$file")
printf '%s\n' "$info"
expected='"趣味の部屋" "FABCDE" "12" "雑談" "C:\log\room12.txt" "C:\web\hobby\12\" "1" "3"'
printf '%s\n' "$info" | grep -F -q "Command line arguments		: $expected" ||
    { echo "the arguments differ from: $expected"; exit 1; }
printf '%s\n' "$info" | grep -F -q "Description			: HTML形式ログ作成 - FABCDE_12" ||
    { echo "the description differs"; exit 1; }
