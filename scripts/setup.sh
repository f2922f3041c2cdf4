#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# and only those that are missing.
#   scripts/setup.sh play   what building and playing the Linux game needs
#   scripts/setup.sh web    what building and serving the browser build needs
#   scripts/setup.sh test   everything the full test run needs
# Says in one line what it installs and why, waits for another package
# manager that holds apt's or dpkg's lock, shows a progress line while apt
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
    kwin-wayland plasma-wayland-protocols libglib2.0-dev libglib2.0-bin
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

# "1 Debian package", "2 Debian packages".
count() {
    if (($1 == 1)); then echo "1 $2"; else echo "$1 $2s"; fi
}
needed="Nekoflip needs $(count ${#missing[@]} "Debian package") to $purpose"
them=them
((${#missing[@]} == 1)) && them=it
by_hand="apt-get install --no-install-recommends ${missing[*]}"

if ! command -v apt-get >/dev/null 2>&1; then
    echo "$needed: ${missing[*]}. This system has no apt-get: install them (or their" \
        "equivalents) with its package manager, then run $0 again." >&2
    exit 1
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "$needed; installing $them needs root, and sudo is not installed. As root, run" >&2
        echo "  $by_hand" >&2
        echo "then run $0 again." >&2
        exit 1
    fi
    sudo=(sudo -p "[sudo] password for %u, to install with apt-get: ")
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

# How long another package manager may keep its lock (a new machine often
# installs its own updates first) before this gives up.
lock_wait=600

# The process that holds an fcntl lock on a file, as "name (process N)", read
# from /proc/locks, which any user may read; nothing when the lock is free.
lock_holder() {
    local file=$1 major minor inode key pid
    [[ -e $file && -r /proc/locks ]] || return 0
    read -r major minor inode < <(stat -c '%Hd %Ld %i' "$file")
    key=$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")
    pid=$(awk -v key="$key" '$2 != "->" && $6 == key { print $5; exit }' /proc/locks)
    [[ -n $pid ]] || return 0
    if [[ $pid -gt 0 && -r /proc/$pid/comm ]]; then
        echo "$(cat "/proc/$pid/comm") (process $pid)"
    else
        echo "another process"
    fi
}

# Says who holds a lock apt needs and what is waited for. apt-get itself
# waits for dpkg's lock (DPkg::Lock::Timeout); for the lock on the package
# lists it has no such option, so that one is waited for here.
wait_for_lock() {
    local file=$1 what=$2 waits_here=$3 holder deadline
    holder=$(lock_holder "$file")
    [[ -n $holder ]] || return 0
    echo "  $holder holds $what: waiting for it to finish (at most $((lock_wait / 60)) minutes)..."
    [[ $waits_here == yes ]] || return 0
    deadline=$((SECONDS + lock_wait))
    while [[ -n $(lock_holder "$file") ]] && ((SECONDS < deadline)); do
        sleep 1
    done
}

# Runs apt-get quietly: its output into the log, its progress on the screen.
apt_quietly() {
    # sudo resets the environment; env carries the front end through it.
    local shown=install
    if [[ $1 == update ]]; then
        shown=lists
        wait_for_lock /var/lib/apt/lists/lock "the lock on the package lists" yes
    else
        wait_for_lock /var/lib/dpkg/lock-frontend "the dpkg lock" no
    fi
    # The status lines come on descriptor 3, made inside sudo (which closes
    # the rest), and apt's own output on stderr: dpkg closes its status
    # descriptor for maintainer scripts, and those that write to stdout
    # (libxml-sax-perl's) fail when that descriptor is stdout.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
        'exec apt-get -o APT::Status-Fd=3 -o Dpkg::Use-Pty=0 "$@" 3>&1 1>&2' apt-get \
        -o DPkg::Lock::Timeout="$lock_wait" "$@" \
        </dev/null 2>>"$log" | progress "$shown"
    return "${PIPESTATUS[0]}"
}

fail() {
    echo "$1; apt-get's whole output, from $log:" >&2
    cat "$log" >&2
    echo "Installing failed: $1 (the output above is kept in $log)." >&2
    exit 1
}

echo "$needed; installing $them with apt-get (log: $log):"
if ((${#missing[@]} <= 12)); then
    echo "  ${missing[*]}"
fi
echo "Packages: ${missing[*]}" >"$log"
# Asked first, on its own line, and once: apt's progress line comes after.
if ((${#sudo[@]})); then
    refusal=$(mktemp --tmpdir nekoflip-setup-sudo.XXXXXX)
    # Its answer is kept for the message below; a mistyped password's
    # "Sorry, try again." still shows.
    refused=0
    "${sudo[@]}" -v 2>&1 >/dev/null | tee "$refusal" |
        { grep --line-buffered -x 'Sorry, try again.' >&2 || true; } || refused=1
    if ((refused)); then
        said=$(sed -n '/^\[sudo\]/d; s/^sudo: //; s/\.$//; $p' "$refusal")
        rm -f "$refusal"
        echo "sudo does not let $(id -un) install packages${said:+ ($said)}. As root, run" >&2
        echo "  $by_hand" >&2
        echo "then run $0 again." >&2
        exit 1
    fi
    rm -f "$refusal"
fi
apt_quietly update || fail "apt-get update failed"
apt_quietly install -y --no-install-recommends "${missing[@]}" || fail "apt-get install failed"
echo "Installed $(count ${#missing[@]} "Debian package") (log: $log)."
