#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# and only those that are missing.
#   scripts/setup.sh play   what building and playing the Linux game needs
#   scripts/setup.sh web    what building and serving the browser build needs
#   scripts/setup.sh test   everything the full test run needs
set -euo pipefail

profile=${1:-test}

play_packages=(
    cmake ninja-build g++ pkg-config
    libsdl2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
)
web_packages=(
    cmake ninja-build emscripten python3
)
test_packages=(
    "${play_packages[@]}"
    "${web_packages[@]}"
    chromium chromium-driver python3-selenium
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick x11-utils libx11-dev libxtst-dev python3
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 icoutils
    valgrind file dpkg-dev desktop-file-utils unzip python3-xlib
    zlib1g-dev lintian appstream gzip librsvg2-bin
    openbox xfwm4 metacity dbus-daemon x11-xserver-utils
)

case "$profile" in
    play) wanted=("${play_packages[@]}") ;;
    web) wanted=("${web_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    *) echo "usage: $0 play|web|test" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "These packages are missing and this system has no apt-get to install them:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them (or their equivalents) with your package manager and run again." >&2
    exit 1
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Installing ${missing[*]} needs root, and sudo is not available." >&2
        exit 1
    fi
    sudo=(sudo)
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
