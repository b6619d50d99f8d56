#!/usr/bin/env bash
# Builds every release artefact into dist/, with their SHA-256 sums in dist/SHA256SUMS:
#   quorvan_<version>-<revision>_<architecture>.deb   the Debian/Ubuntu package
#   and, where scripts/package-windows.sh exists, what it makes (the Windows installer and
#   the portable zip).
# dist/ holds nothing but this command's output: it is emptied first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh release
build=build/dist
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAN_WERROR=ON \
    -DQUORVAN_TESTS=OFF -DQUORVAN_GUI=ON -DQUORVAN_NO_EXCEPTIONS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# The package must hold the dialog program too, not only the converter.
if [ ! -x "$build/app/Quorvan" ]; then
    echo "release: the dialog program was not built (is libwxgtk3.2-dev installed?)" >&2
    exit 1
fi

rm -rf dist "$build/package"
mkdir -p dist
cpack --config "$build/CPackConfig.cmake" -B "$build/package"
cp "$build"/package/quorvan_*.deb dist/

if [ -f scripts/package-windows.sh ]; then
    bash scripts/package-windows.sh dist
fi

(cd dist && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum -- >SHA256SUMS)
echo "release: dist/"
cat dist/SHA256SUMS
