#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# and only those that are missing.
#   scripts/setup.sh play   what building and playing the Linux game needs
#   scripts/setup.sh web    what building and serving the browser build needs
#   scripts/setup.sh test   everything the full test run needs
# Says in one line what it installs and why, shows a progress line while apt
# works, and keeps apt's and dpkg's whole output in build/setup-apt.log, which
# it prints only when something fails.
set -euo pipefail

profile=${1:-test}

play_packages=(
    cmake ninja-build g++ pkg-config
    libsdl2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
    libwayland-dev libxkbcommon-dev libdecor-0-dev wayland-protocols libdecor-0-plugin-1-cairo
)
web_packages=(
    cmake ninja-build emscripten node-terser python3
)
test_packages=(
    "${play_packages[@]}"
    "${web_packages[@]}"
    chromium chromium-sandbox chromium-driver python3-selenium firefox-esr python3-websocket webkit2gtk-driver
    iproute2
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick x11-utils libx11-dev libxtst-dev python3
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 icoutils
    valgrind file dpkg-dev desktop-file-utils unzip python3-xlib
    zlib1g-dev lintian appstream gzip librsvg2-bin
    openbox xfwm4 metacity dbus-daemon dbus-x11 x11-xserver-utils
    kwin-x11 mutter xwayland
    sway grim wtype libwayland-dev
)

case "$profile" in
    play) wanted=("${play_packages[@]}"); purpose="build and play Nekoflip" ;;
    web) wanted=("${web_packages[@]}"); purpose="build Nekoflip for a browser" ;;
    test) wanted=("${test_packages[@]}"); purpose="build Nekoflip and run all its tests" ;;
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

root=$(cd "$(dirname "$0")/.." && pwd)
log=$root/build/setup-apt.log
if ! { mkdir -p "$root/build" && : >"$log"; } 2>/dev/null; then
    log=$(mktemp --tmpdir nekoflip-setup-apt.XXXXXX.log)
fi

# Reads apt's status lines (APT::Status-Fd): every line goes into the log
# beside apt's own output; the status lines drive one progress line, redrawn
# on a terminal and a line a quarter elsewhere. With "lists", only a
# terminal hears that the package lists are read.
progress() {
    local line kind percent text stage quarter shown=-1
    if [[ $1 == lists && -t 1 ]]; then
        printf '  reading the package lists...'
    fi
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        case $1:$line in
            install:dlstatus:* | install:pmstatus:*) ;;
            *) continue ;;
        esac
        IFS=: read -r kind _ percent text <<<"$line"
        percent=${percent%%.*}
        if [[ $kind == dlstatus ]]; then
            stage="downloading"
            percent=$((percent / 2))
        else
            stage="installing"
            percent=$((50 + percent / 2))
        fi
        if [[ -t 1 ]]; then
            printf '\r\033[K  %3d%% %s: %.60s' "$percent" "$stage" "$text"
        elif ((quarter = percent / 25, quarter > shown)); then
            shown=$quarter
            printf '  %3d%% %s\n' "$percent" "$stage"
        fi
    done
    [[ -t 1 ]] && printf '\r\033[K'
    return 0
}

# Runs apt-get quietly: its output into the log, its progress on the screen.
apt_quietly() {
    # sudo resets the environment; env carries the front end through it.
    local shown=install
    [[ $1 == update ]] && shown=lists
    # The status lines come on descriptor 3, made inside sudo (which closes
    # the rest), and apt's own output on stderr: dpkg closes its status
    # descriptor for maintainer scripts, and those that write to stdout
    # (libxml-sax-perl's) fail when that descriptor is stdout.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
        'exec apt-get -o APT::Status-Fd=3 -o Dpkg::Use-Pty=0 "$@" 3>&1 1>&2' apt-get "$@" \
        </dev/null 2>>"$log" | progress "$shown"
    return "${PIPESTATUS[0]}"
}

fail() {
    echo "$1; apt-get's whole output, from $log:" >&2
    cat "$log" >&2
    echo "Installing failed: $1 (the output above is kept in $log)." >&2
    exit 1
}

echo "Nekoflip needs ${#missing[@]} Debian packages to $purpose; installing them" \
    "with apt-get (log: $log):"
if ((${#missing[@]} <= 12)); then
    echo "  ${missing[*]}"
fi
echo "Packages: ${missing[*]}" >"$log"
apt_quietly update || fail "apt-get update failed"
apt_quietly install -y --no-install-recommends "${missing[@]}" || fail "apt-get install failed"
echo "Installed ${#missing[@]} packages (log: $log)."
