#!/usr/bin/env bash
# Builds quorvan-convert and converts the bundled sample log into build/sample-site/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/sample -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAN_GUI=OFF \
    -DQUORVAN_TESTS=OFF >/dev/null
cmake --build build/sample --target quorvan-convert

# The archive lies two folder levels below the site folder, whose _image/ holds the icons the
# pages refer to as ../../_image/; --icons writes them there.
site=build/sample-site
out="$site/archive/room12"
mkdir -p "$out"
build/sample/cli/quorvan-convert --yes --icons \
    "趣味のフォーラム" "FHOBBY" "12" "雑談会議室" examples/sample.log "$out" 2 3
echo "Open $out/index.html in a browser."
