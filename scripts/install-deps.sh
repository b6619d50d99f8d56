#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
#   scripts/install-deps.sh build    the build and the sample conversion
#   scripts/install-deps.sh release  also what the release packages need (scripts/release.sh)
#   scripts/install-deps.sh quick    the build and the engine's tests (scripts/test.sh quick)
#   scripts/install-deps.sh test     also the test tools
#   scripts/install-deps.sh --packages NAME...   the named packages (the Windows scripts' lists)
set -euo pipefail

# gettext: msgfmt compiles the message catalogs (po/) at build time.
packages=(g++ cmake ninja-build gettext)
if [ "${1:-}" = --packages ]; then
    shift
    packages=("$@")
fi
if [ "${1:-build}" = release ] || [ "${1:-build}" = test ]; then
    # The desktop dialog, and CPack's Debian package (dpkg-shlibdeps, file).
    packages+=(libwxgtk3.2-dev dpkg-dev file)
fi
if [ "${1:-build}" = quick ] || [ "${1:-build}" = test ]; then
    # The tests' framework and the formatting check.
    packages+=(libgtest-dev libgmock-dev clang-format)
fi
if [ "${1:-build}" = test ]; then
    # The package's checks: lintian, the desktop entry's and the AppStream metadata's
    # validators, and man for its manual pages.
    packages+=(lintian desktop-file-utils appstream man-db)
    # The two languages' locales, which the tests run the programs under.
    packages+=(locales)
    # The static analysis lane (scripts/check-tidy.sh).
    packages+=(clang-tidy)
    packages+=(libgtest-dev libgmock-dev liblnk-utils chromium fonts-ipafont-gothic)
    # The desktop dialog, and a real X server for its tests.
    packages+=(libwxgtk3.2-dev xvfb xauth xdg-utils)
    # A double-click's way of opening a file (gio), and real key events for the installed dialog.
    packages+=(libglib2.0-bin xdotool)
    # The browser test's driver. A Node.js installed from elsewhere brings its own npm, which
    # Debian's npm package would conflict with.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

# The Japanese and the English locale the tests run the programs under, generated when missing
# (after the packages, which bring localedef).
generate_locales() {
    [ "${1:-build}" = test ] || return 0
    local wanted=() sudo_locale=()
    locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' || wanted+=(ja_JP)
    locale -a 2>/dev/null | grep -qix 'en_US.utf8' || wanted+=(en_US)
    [ "$(id -u)" -ne 0 ] && sudo_locale=(sudo)
    for name in "${wanted[@]}"; do
        echo "Generating the locale $name.UTF-8"
        "${sudo_locale[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
    done
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    generate_locales "${1:-build}"
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales "${1:-build}"
