#!/usr/bin/env bash
# Runs the Linux game in a private Xvfb under `ulimit -v` limits and tells,
# for each, whether the window came up, whether it showed the board at start,
# after growing to 1280 x 1000 and after shrinking back, whether a window of
# the game showed the layer's out-of-memory notice, how the game ended
# (alive, or its exit status), its first words on standard error, and which
# font caches the start wrote: each run reads the machine's fonts and rules
# through a private configuration whose cache folder starts empty, as after
# the caches were removed, and every cache it leaves is checked against a
# whole scan. "short" names a cache that lists fewer fonts than its folder.
# The machine's own caches are neither read nor written.
#
# Each start gets a verdict: "plays" (the board at start), "tells" (no board,
# but a window shows why), "names-memory" (ended with a line on standard error
# that names memory), "blames-display" (says no display was found, which is
# never the truth here) or "silent" (none of these). The script ends with 1
# when any start is blames-display or silent.
# A measuring script, not a test: the limits at which things change depend
# on the sizes of the system's libraries.
#   tests/e2e/low_memory_runs.sh build/linux/nekoflip build/linux/tests/soak/nekoflip_x11_probe [KIB...]
# Without limits given: 23000 to 28000 KiB in steps of 500.
set -uo pipefail
game=$1 probe=$2
shift 2
limits=("$@")
[[ ${#limits[@]} -gt 0 ]] || mapfile -t limits < <(seq 23000 500 28000)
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

board() { "$probe" wait 1 >/dev/null 2>&1 && echo board || echo no-board; }

# "notice" when a window of the game shows the out-of-memory notice across
# its top: the notice's dark red band with white letters on it.
notice() {
    local id pixels
    for id in $(xdotool search --name '^Nekoflip$' 2>/dev/null); do
        pixels=$(import -window "$id" -crop 160x12+0+0 +repage -depth 8 txt:- 2>/dev/null)
        if grep -q '#800000' <<<"$pixels" && grep -q '#FFFFFF' <<<"$pixels"; then
            echo notice
            return
        fi
    done
    echo no-notice
}

# Polls for the board or the notice for up to 4 s.
first_sight() {
    local _
    for _ in $(seq 8); do
        [[ $(board) == board ]] && { echo board; return; }
        [[ $(notice) == notice ]] && { echo notice; return; }
        kill -0 "$1" 2>/dev/null || break
        sleep 0.5
    done
    echo none
}

fonts_conf "$work/reference" >"$work/reference.conf"
FONTCONFIG_FILE="$work/reference.conf" fc-cache >/dev/null 2>&1
cache_counts "$work/reference" | sort >"$work/whole"

bad=0
for kib in "${limits[@]}"; do
    rm -rf "$work/cache"
    fonts_conf "$work/cache" >"$work/fonts.conf"
    start_private_display 1280x1024x24 || exit 1
    (ulimit -v "$kib"; FONTCONFIG_FILE="$work/fonts.conf" exec "$game") >"$work/out" 2>&1 &
    pid=$!
    seen=$(first_sight "$pid")
    window=$(xdotool search --name '^Nekoflip$' 2>/dev/null | head -1)
    start=$([[ $seen == board ]] && echo board || echo no-board)
    [[ -n $window ]] && xdotool windowsize "$window" 1280 1000 2>/dev/null
    sleep 1
    grown=$(board)
    [[ -n $window ]] && xdotool windowsize "$window" 784 441 2>/dev/null
    sleep 1
    shrunk=$(board)
    told=$([[ $seen == notice ]] && echo notice || notice)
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
    if grep -q 'No display found' "$work/out"; then
        verdict=blames-display
    elif [[ $start == board ]]; then
        verdict=plays
    elif [[ $told == notice ]]; then
        verdict=tells
    elif [[ $ended != alive ]] && grep -qiE '(out of|not enough) memory' "$work/out"; then
        verdict=names-memory
    else
        verdict=silent
    fi
    [[ $verdict == blames-display || $verdict == silent ]] && bad=1
    echo "ulimit -v $kib: $verdict window=$([[ -n $window ]] && echo yes || echo no)" \
         "start=$start grown=$grown shrunk=$shrunk $told $ended" \
         "caches=$(wc -l <"$work/written") short=$short $(head -c 160 "$work/out" | tr '\n' ' ')"
done
exit "$bad"
