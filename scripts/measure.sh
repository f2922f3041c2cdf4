#!/usr/bin/env bash
# Measures the Linux game in an Xvfb window and prints a table:
#   scripts/measure.sh [build dir]        (default build/linux, from `cmake --preset linux`)
# - start to the first presented frame (the board's green in the window), over 5 starts
# - the time from a click on a marked square to the presented reply, over 6 moves
# - peak resident memory (VmHWM) after those moves
# - CPU used while the game sits idle for 30 seconds
# - one RenderFrame and one computer turn, from the Google Benchmark programs
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/linux}
game=$build/nekoflip
probe=$build/tests/soak/nekoflip_x11_probe
idle_seconds=30
for needed in "$game" "$probe" "$build/bench/bench_frame" "$build/bench/bench_game"; do
    [[ -x "$needed" ]] || {
        echo "missing $needed: cmake --preset linux && cmake --build --preset linux" >&2
        exit 1
    }
done

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game_pid=
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
read -r -t 30 -u "$display_fd" display_number
export DISPLAY=":$display_number"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -n | tail -1; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
# Waits until the process has gone (it is not this shell's child).
wait_gone() { for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; kill "$1"; }

# Start-up: five fresh starts, each closed again.
starts=()
for _ in 1 2 3 4 5; do
    line=$("$probe" launch "$game")
    starts+=("$(field first_frame_ms <<<"$line")")
    window=$(field window <<<"$line")
    game_pid=$(field pid <<<"$line")
    "$probe" close "$window"
    wait_gone "$game_pid"
    game_pid=
done

# One more start that stays: moves, memory, then idle.
line=$("$probe" launch "$game")
window=$(field window <<<"$line")
game_pid=$(field pid <<<"$line")
replies=()
for _ in 1 2 3 4 5 6; do
    reply=$("$probe" reply "$window") || break
    replies+=("$(field reply_ms <<<"$reply")")
    sleep 0.3
done
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
sleep 1  # let the last reply's frames pass
before=$(cpu_ticks "$game_pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$game_pid")
idle_percent=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')
"$probe" close "$window"
wait_gone "$game_pid"
game_pid=

bench_time() {  # program, benchmark name -> "<time> <unit>"
    "$1" --benchmark_filter="^$2\$" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, -v n="\"$2_median\"" '$1 == n { printf "%.1f %s", $3, $5 }'
}
frame=$(bench_time "$build/bench/bench_frame" BM_RenderFrame)
turn=$(bench_time "$build/bench/bench_game" BM_ComputerTurn)

printf '| figure | measured | budget |\n|---|---|---|\n'
printf '| one frame (RenderFrame, median of 5 runs) | %s | under 2 ms |\n' "$frame"
printf '| one computer turn (move and marking, median of 5 runs) | %s | under 20 us |\n' "$turn"
printf '| start to first presented frame (median / worst of %d) | %s / %s ms | under 300 ms |\n' \
    "${#starts[@]}" "$(printf '%s\n' "${starts[@]}" | median)" "$(printf '%s\n' "${starts[@]}" | maximum)"
printf '| click to presented reply (median / worst of %d) | %s / %s ms | |\n' \
    "${#replies[@]}" "$(printf '%s\n' "${replies[@]}" | median)" "$(printf '%s\n' "${replies[@]}" | maximum)"
printf '| peak resident memory (VmHWM) | %d MiB | |\n' $((peak_kib / 1024))
printf '| CPU while idle for %d s | %s %% of a core | under 1 %% |\n' "$idle_seconds" "$idle_percent"
