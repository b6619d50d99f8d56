#!/usr/bin/env bash
# The Debian package as a user meets it: built from a build folder with CPack, checked by
# lintian, desktop-file-validate and appstreamcli, installed with apt-get, used (a conversion
# of the sample log with its icons, the manual pages, --version, the dialog opened from a
# shortcut as a file manager opens it), and purged without a trace.
#   tests/package/deb-test.sh [BUILD-FOLDER]      (default build/release; needs root or sudo)
# A package of that name installed before (by an earlier run, say) is purged first.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build=${1:-build/release}

fail() {
    echo "deb-test: $*" >&2
    exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build folder"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt-get reads a local package as its own unprivileged user: the folder must be readable.
chmod 755 "$work"

echo "== building the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/package/quorvan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quorvan_*.deb"
deb=${debs[0]}
case "$(basename "$deb")" in
    "quorvan_${version}-"*"_$(dpkg --print-architecture).deb") ;;
    *) fail "unexpected package name $(basename "$deb")" ;;
esac
chmod 644 "$deb"

echo "== lintian (errors fail the test)"
lintian --info --fail-on error "$deb" || fail "lintian found errors"

echo "== desktop entry and AppStream metadata"
desktop-file-validate res/quorvan.desktop || fail "desktop-file-validate"
metainfo=$(find "$build/res" -name '*.metainfo.xml' | head -n 1)
[ -n "$metainfo" ] || fail "no metainfo file in $build/res"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

if dpkg-query -W -f='${Status}' quorvan 2>/dev/null | grep -q "ok installed\|config-files"; then
    echo "== purging the quorvan package an earlier run left installed"
    "${as_root[@]}" apt-get purge -y -qq quorvan >/dev/null
fi

echo "== installing $(basename "$deb")"
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
dpkg -L quorvan >"$work/listed"
for path in /usr/bin/quorvan-convert /usr/share/man/man1/quorvan-convert.1.gz \
    /usr/share/doc/quorvan/copyright /usr/share/doc/quorvan/changelog.Debian.gz \
    /usr/share/applications/quorvan.desktop /usr/share/icons/hicolor/256x256/apps/quorvan.png \
    /usr/share/quorvan/_image/rootmes1.gif /usr/share/mime/packages/quorvan.xml \
    /usr/share/bash-completion/completions/quorvan-convert; do
    grep -qx "$path" "$work/listed" || fail "the package does not hold $path"
done
# The completion completes an option and a mode digit as bash asks it to.
completion=/usr/share/bash-completion/completions/quorvan-convert
[ "$(bash -c ". $completion; COMP_WORDS=(quorvan-convert --dr); COMP_CWORD=1; _quorvan_convert
    echo \"\${COMPREPLY[*]}\"")" = "--dry-run" ] || fail "the completion of --dr"
[ "$(bash -c ". $completion; COMP_WORDS=(quorvan-convert F G 1 R log out ''); COMP_CWORD=7
    _quorvan_convert; echo \"\${COMPREPLY[*]}\"")" = "0 1 2" ] || fail "the completion of a digit"

echo "== the installed files"
desktop-file-validate /usr/share/applications/quorvan.desktop || fail "installed desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/*.quorvan.*.metainfo.xml ||
    fail "installed metainfo"
[ "$(/usr/bin/quorvan-convert --version)" = "quorvan-convert ${version}" ] ||
    fail "quorvan-convert --version says $(/usr/bin/quorvan-convert --version)"
if [ -x /usr/bin/Quorvan ]; then
    # No display: --version must not need one.
    [ "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/Quorvan --version)" = "Quorvan ${version}" ] ||
        fail "Quorvan --version"
fi
for page in quorvan-convert Quorvan; do
    [ -f "/usr/share/man/man1/$page.1.gz" ] || continue
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man "$page" 2>"$work/man.err") ||
        fail "man $page failed: $(cat "$work/man.err")"
    grep -Eq "^ +$page +- " <<<"$rendered" || fail "man $page has no NAME line"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
done

echo "== converting the sample with the installed quorvan-convert --icons"
site="$work/site"
out="$site/archive/room12"
mkdir -p "$out" "$work/reference"
/usr/bin/quorvan-convert --yes --icons "趣味のフォーラム" FHOBBY 12 "雑談会議室" \
    examples/sample.log "$out" 2 3 >"$work/stdout" 2>"$work/stderr" ||
    { cat "$work/stderr"; fail "the installed quorvan-convert failed"; }
[ "$(cat "$work/stdout")" = "$out/index.html" ] || fail "stdout: $(cat "$work/stdout")"
# The installed program writes what the build's own program writes, byte for byte.
if [ -x "$build/cli/quorvan-convert" ]; then
    "$build/cli/quorvan-convert" --yes "趣味のフォーラム" FHOBBY 12 "雑談会議室" \
        examples/sample.log "$work/reference" 2 3 >/dev/null 2>&1
    diff -r "$work/reference" "$out" >/dev/null || fail "the installed program's archive differs"
fi
# Every icon a page shows is there, and each is the installed copy of the drawn icon.
for name in rootmes1 rootmes2 rootmes4 leafmes1 leafmes2 leafmes4; do
    cmp -s "$site/_image/$name.gif" "/usr/share/quorvan/_image/$name.gif" ||
        fail "_image/$name.gif is not the installed icon"
    cmp -s "$site/_image/$name.gif" "$repo/examples/_image/$name.gif" ||
        fail "_image/$name.gif is not the drawn icon"
done
shown=$(cat "$out"/t*.html | grep -o '"\.\./\.\./_image/[a-z0-9]*\.gif"' | sort -u | tr -d '"')
[ -n "$shown" ] || fail "the tree pages show no icons"
for src in $shown; do
    [ -f "$out/$src" ] || fail "a tree page shows $src, which is missing"
done
ls "$out"/x*.html >/dev/null || fail "no message files"

if [ -x /usr/bin/Quorvan ]; then
    echo "== the desktop program, started from a shortcut in a display of its own"
    mkdir -p "$build/screenshots"
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
        tests/package/desktop-test.sh "$work" "$(realpath -m "$build/screenshots/desktop.png")" ||
        fail "the desktop program from a shortcut"
fi

echo "== purging"
listed_files=()
while IFS= read -r path; do
    if [ -n "$path" ] && [ ! -d "$path" ]; then
        listed_files+=("$path")
    fi
done <"$work/listed"
"${as_root[@]}" apt-get purge -y -qq quorvan >/dev/null
if dpkg-query -W -f='${Status}' quorvan 2>/dev/null | grep -q "installed\|config-files"; then
    fail "quorvan is still known to dpkg after the purge"
fi
for path in "${listed_files[@]}"; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after the purge"
done
for folder in /usr/share/quorvan /usr/share/doc/quorvan; do
    [ ! -e "$folder" ] || fail "$folder is left after the purge"
done
echo "deb-test: the package built, validated, installed, worked and purged cleanly"
