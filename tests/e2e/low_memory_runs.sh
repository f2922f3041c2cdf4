#!/usr/bin/env bash
# Runs the Linux game in a private Xvfb under `ulimit -v` limits and tells,
# for each, whether the window came up, whether it showed the board at start,
# after growing to 1280 x 1000 and after shrinking back, and how the game
# ended (alive, or its exit status and first words on standard error).
# A measuring script, not a test: the limits at which things change depend
# on the sizes of the system's libraries.
#   tests/e2e/low_memory_runs.sh build/linux/nekoflip build/linux/tests/soak/nekoflip_x11_probe 28000 34000
set -uo pipefail
game=$1 probe=$2
shift 2
source "$(dirname "$0")/../support/private_display.sh"
work=$(mktemp -d)
trap 'stop_private_display; rm -rf "$work"' EXIT
for kib in "$@"; do
    start_private_display 1280x1024x24 || exit 1
    (ulimit -v "$kib"; exec "$game") >"$work/out" 2>&1 &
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
    echo "ulimit -v $kib: window=$([[ -n $window ]] && echo yes || echo no) start=$start grown=$grown" \
         "shrunk=$shrunk $ended $(head -c 160 "$work/out" | tr '\n' ' ')"
done
