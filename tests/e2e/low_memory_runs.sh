#!/usr/bin/env bash
# Runs the Linux game in a private Xvfb under `ulimit -v` limits and tells,
# for each, whether the window came up, whether it showed the board at start,
# after growing to 1280 x 1000 and after shrinking back, how the game ended
# (alive, or its exit status and first words on standard error), and which
# font caches the start wrote: each run reads the machine's fonts and rules
# through a private configuration whose cache folder starts empty, as after
# the caches were removed, and every cache it leaves is checked against a
# whole scan. "short" names a cache that lists fewer fonts than its folder.
# The machine's own caches are neither read nor written.
# A measuring script, not a test: the limits at which things change depend
# on the sizes of the system's libraries.
#   tests/e2e/low_memory_runs.sh build/linux/nekoflip build/linux/tests/soak/nekoflip_x11_probe 28000 34000
set -uo pipefail
game=$1 probe=$2
shift 2
source "$(dirname "$0")/../support/private_display.sh"
work=$(mktemp -d)
trap 'stop_private_display; rm -rf "$work"' EXIT

# The machine's font folders and rules, with a cache folder of the run's own.
fonts_conf() {
    cat <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>$1</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
}

# "folder fonts" for each cache in the folder $1.
cache_counts() {
    local cache
    for cache in "$1"/*.cache-*; do
        [[ -e $cache ]] || continue
        fc-cat -v "$cache" 2>/dev/null | awk '
            /^Directory: / { folder = substr($0, 12) }
            seen && !/^<empty>$/ && !/ "\.dir"$/ { fonts++ }
            /^--------$/ { seen = 1 }
            END { print folder, fonts + 0 }'
    done
}

fonts_conf "$work/reference" >"$work/reference.conf"
FONTCONFIG_FILE="$work/reference.conf" fc-cache >/dev/null 2>&1
cache_counts "$work/reference" | sort >"$work/whole"

for kib in "$@"; do
    rm -rf "$work/cache"
    fonts_conf "$work/cache" >"$work/fonts.conf"
    start_private_display 1280x1024x24 || exit 1
    (ulimit -v "$kib"; FONTCONFIG_FILE="$work/fonts.conf" exec "$game") >"$work/out" 2>&1 &
    pid=$!
    sleep 1.5
    window=$(xdotool search --name '^Nekoflip$' 2>/dev/null | head -1)
    board() { "$probe" wait 1 >/dev/null 2>&1 && echo board || echo no-board; }
    start=$(board)
    [[ -n $window ]] && xdotool windowsize "$window" 1280 1000 2>/dev/null
    sleep 1
    grown=$(board)
    [[ -n $window ]] && xdotool windowsize "$window" 784 441 2>/dev/null
    sleep 1
    shrunk=$(board)
    if kill -0 "$pid" 2>/dev/null; then
        ended=alive
        kill "$pid"
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        ended="exit=$?"
    fi
    stop_private_display
    cache_counts "$work/cache" | sort >"$work/written"
    join "$work/written" "$work/whole" | awk '$2 < $3 { print "  short:", $0 }' >&2
    short=$(join "$work/written" "$work/whole" | awk '$2 < $3 { n++ } END { print n + 0 }')
    echo "ulimit -v $kib: window=$([[ -n $window ]] && echo yes || echo no) start=$start grown=$grown" \
         "shrunk=$shrunk $ended caches=$(wc -l <"$work/written") short=$short" \
         "$(head -c 160 "$work/out" | tr '\n' ' ')"
done
