#!/usr/bin/env bash
# Idle CPU of a program on the SDL2 backend that redraws an unchanged picture
# ten times a second and waits with MsgWaitForMultipleObjects in between.
# usage: [REDRAW_MS=n] measure_idle_cpu.sh <layer_sample_window> [seconds]
set -euo pipefail
sample=$1
seconds=${2:-10}
ticks=$(getconf CLK_TCK)

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -u "$fd" display
trap 'kill "$xvfb" 2>/dev/null || true' EXIT

DISPLAY=:$display SAMPLE_REDRAW_MS=${REDRAW_MS:-100} "$sample" &
program=$!
sleep 2  # past start-up and the first frames

cpu() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
kill "$program"
wait "$program" 2>/dev/null || true

awk -v used="$((after - before))" -v t="$ticks" -v s="$seconds" 'BEGIN {
    printf "idle CPU over %d s: %.2f s of CPU time, %.2f%% of one core\n", s, used / t, 100 * used / t / s
}'
