#!/usr/bin/env bash
# Makes the Windows installer and the portable zip of Quorvan.exe from the mingw-w64 build:
#   scripts/package-windows.sh DIST-FOLDER [BUILD-FOLDER]     default build folder: build/windows
# DIST-FOLDER receives quorvan-VERSION-setup.exe (packaging/windows/quorvan.nsi) and
# quorvan-VERSION-win64.zip, both holding Quorvan.exe, its help file Quorvan.txt and the six
# icons in _image\ (the Windows build's install rules). The build folder is configured as
# scripts/windows-test.sh configures it (without the tests when it is new) and brought up to
# date. With SOURCE_DATE_EPOCH set, the zip's files carry that time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 DIST-FOLDER [BUILD-FOLDER]" >&2
    exit 2
fi
dist=$1
build=${2:-$root/build/windows}

# The cross compilers, makensis and zip. The toolchain file looks for Wine to run tests with.
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 nsis zip)
"$root/scripts/install-deps.sh" --packages "${packages[@]}"

configure=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
           -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON)
if [ ! -f "$build/CMakeCache.txt" ]; then
    configure+=(-DQUORVAN_TESTS=OFF)
fi
cmake -S "$root" -B "$build" "${configure[@]}" >/dev/null
cmake --build "$build" -j2 -t Quorvan quorvan_windows_help

version=$(cat "$build/win32/version.txt")
# The installer's own version record takes four numbers.
IFS=. read -r -a numbers <<<"$version"
while [ ${#numbers[@]} -lt 4 ]; do
    numbers+=(0)
done
version4=$(IFS=.; echo "${numbers[*]:0:4}")

mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
setup="$dist/quorvan-$version-setup.exe"
zip="$dist/quorvan-$version-win64.zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/quorvan-$version-win64"
cmake --install "$build" --prefix "$folder" --strip >/dev/null

expected=$(printf '%s\n' Quorvan-en.txt Quorvan.exe Quorvan.txt _image/leafmes1.gif _image/leafmes2.gif \
    _image/leafmes4.gif _image/rootmes1.gif _image/rootmes2.gif _image/rootmes4.gif \
    locale/en/LC_MESSAGES/quorvan.mo locale/ja/LC_MESSAGES/quorvan.mo)
staged=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$staged" != "$expected" ]; then
    echo "The installation holds other files than expected:" >&2
    diff <(echo "$expected") <(echo "$staged") >&2 || true
    exit 1
fi

rm -f "$setup" "$zip"
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION4="$version4" \
    -DSTAGE="$folder" -DOUTFILE="$setup" "$root/packaging/windows/quorvan.nsi"

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
(cd "$stage" && find "quorvan-$version-win64" | LC_ALL=C sort | zip -q -X -@ "$zip")

echo "$setup"
echo "$zip"
