#!/usr/bin/env bash
# Measures the Linux game in an Xvfb window beside the idle floor, and prints a table:
#   scripts/measure.sh [build dir [earlier build dir]]
# The build dir defaults to build/linux (from `cmake --preset linux`); with an
# earlier build (of another commit, built the same way) both are measured in
# the same run and shown side by side.
# - start to the first picture in the window (the class background's gray) and to
#   the first frame (the board's green), over 5 starts
# - the time from a click on a marked square to the presented reply, over 6 moves
# - peak resident memory (VmHWM) of the game after those moves and the idle rounds
# - CPU used while idle: three rounds of 20 s, each program in turn in every
#   round, the median round shown; the floor (bench/idle_floor) is an SDL2
#   window woken ten times a second that does nothing else
# - one frame and one computer turn, from the Google Benchmark programs
set -euo pipefail
cd "$(dirname "$0")/.."

builds=("${1:-build/linux}")
[[ -n "${2:-}" ]] && builds+=("$2")
idle_seconds=${MEASURE_IDLE_SECONDS:-20}  # shorter only to try the script
idle_rounds=3
for build in "${builds[@]}"; do
    for needed in nekoflip tests/soak/nekoflip_x11_probe bench/bench_frame bench/bench_game; do
        [[ -x "$build/$needed" ]] || {
            echo "missing $build/$needed: cmake --preset linux && cmake --build --preset linux" >&2
            exit 1
        }
    done
done
probe=${builds[0]}/tests/soak/nekoflip_x11_probe
floor=${builds[0]}/bench/idle_floor
[[ -x "$floor" ]] || {
    echo "missing $floor (built when SDL2 is found)" >&2
    exit 1
}

source tests/support/private_display.sh
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    stop_private_display
}
trap cleanup EXIT
start_private_display 1024x768x24

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -n | tail -1; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
# Waits until the process has gone (it is not always this shell's child).
wait_gone() { for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; kill "$1"; }
# Nanoseconds of CPU used so far by all threads of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

declare -A pictures starts replies window pid peak idle
names=()
for i in "${!builds[@]}"; do names+=("$i"); done

# Start-up: five fresh starts of each build, taken in turn, each closed again.
for _ in 1 2 3 4 5; do
    for i in "${names[@]}"; do
        line=$("$probe" launch "${builds[$i]}/nekoflip")
        starts[$i]+="$(field first_frame_ms <<<"$line") "
        pictures[$i]+="$(field first_picture_ms <<<"$line") "
        game_pid=$(field pid <<<"$line")
        pids+=("$game_pid")
        "$probe" close "$(field window <<<"$line")"
        wait_gone "$game_pid"
    done
done

# One more start of each that stays: moves, then idle beside the floor. The
# windows overlap, so each game makes its moves before the next one starts,
# and the next one is read only once it has drawn itself over the last.
for i in "${names[@]}"; do
    line=$("$probe" launch "${builds[$i]}/nekoflip")
    window[$i]=$(field window <<<"$line")
    pid[$i]=$(field pid <<<"$line")
    pids+=("${pid[$i]}")
    sleep 1
    for _ in 1 2 3 4 5 6; do
        reply=$("$probe" reply "${window[$i]}") || break
        replies[$i]+="$(field reply_ms <<<"$reply") "
        sleep 0.3
    done
done
"$floor" &
pid[floor]=$!
pids+=("${pid[floor]}")
names+=(floor)

sleep 2  # past the last reply's frames and the floor's start
for _ in $(seq "$idle_rounds"); do
    for i in "${names[@]}"; do
        before=$(cpu_ns "${pid[$i]}")
        sleep "$idle_seconds"
        after=$(cpu_ns "${pid[$i]}")
        idle[$i]+="$(awk -v ns=$((after - before)) -v s="$idle_seconds" \
            'BEGIN { printf "%.3f", 100 * ns / 1e9 / s }') "
    done
done
for i in "${names[@]}"; do peak[$i]=$(peak_kib "${pid[$i]}"); done
for i in "${names[@]}"; do
    if [[ $i == floor ]]; then kill "${pid[$i]}"; else "$probe" close "${window[$i]}"; fi
    wait_gone "${pid[$i]}"
done

bench_time() {  # program, benchmark name -> "<time> <unit>", or "-" when it has none
    local out
    out=$("$1" --benchmark_filter="^$2(/|\$)" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, -v n="$2" '$1 ~ "^\"" n "(/[^\"]*)?_median\"$" { printf "%.1f %s", $3, $5 }')
    echo "${out:--}"
}

# Columns: the earlier build first when there is one, then this one, then the floor.
order=()
[[ ${#builds[@]} -gt 1 ]] && order+=(1)
order+=(0)
row() {  # label, budget, then one cell per column
    local label=$1 budget=$2
    shift 2
    printf '| %s |' "$label"
    printf ' %s |' "$@"
    printf ' %s |\n' "$budget"
}
header=('figure')
[[ ${#builds[@]} -gt 1 ]] && header+=("before (${builds[1]})")
header+=("after (${builds[0]})" 'floor' 'budget')
printf '| %s ' "${header[@]}"
printf '|\n'
printf '|---%.0s' "${header[@]}"
printf '|\n'

listed() { tr ' ' '\n' <<<"$1" | sed '/^$/d'; }
median_worst() { echo "$(listed "$1" | median) / $(listed "$1" | maximum) ms"; }
first_picture() { median_worst "${pictures[$1]}"; }
first_frame() { median_worst "${starts[$1]}"; }
reply_time() {
    local list
    list=$(listed "${replies[$1]:-}")
    if [[ -z $list ]]; then echo '-'; else echo "$(median <<<"$list") / $(maximum <<<"$list") ms"; fi
}
idle_median() { listed "${idle[$1]}" | median; }
idle_cell() { echo "$(idle_median "$1") % ($(listed "${idle[$1]}" | paste -sd' '))"; }
idle_ratio() { awk -v g="$(idle_median "$1")" -v f="$(idle_median floor)" 'BEGIN { printf "%.2f\n", g / f }'; }
peak_cell() { awk -v k="${peak[$1]}" 'BEGIN { printf "%.1f MiB\n", k / 1024 }'; }
cells() {  # a function and its further arguments, run for each build's column
    local f=$1
    shift
    for i in "${order[@]}"; do "$f" "$i" "$@"; done
}
frame_bench() { bench_time "${builds[$1]}/bench/bench_frame" "$2"; }
turn_bench() { bench_time "${builds[$1]}/bench/bench_game" BM_ComputerTurn; }
column() { mapfile -t column_cells < <(cells "$@"); }

column first_picture
row 'start to the first picture: the class background (median / worst of 5)' 'at most 80 ms' \
    "${column_cells[@]}" '-'
column first_frame
row 'start to the first frame: the board, 100 ms into the frame loop by design (median / worst of 5)' \
    'under 300 ms' "${column_cells[@]}" '-'
column reply_time
row 'click to presented reply (median / worst of 6; the reply waits 100 ms by design)' '' \
    "${column_cells[@]}" '-'
column peak_cell
row 'peak resident memory (VmHWM) after the moves and the idle rounds' 'at most 15 MiB' \
    "${column_cells[@]}" "$(peak_cell floor)"
column idle_cell
row "CPU while idle, % of a core: median (rounds) of $idle_rounds rounds of $idle_seconds s" '' \
    "${column_cells[@]}" "$(idle_cell floor)"
column idle_ratio
row 'idle CPU as a multiple of the floor' 'at most 1.5' "${column_cells[@]}" '1'
column frame_bench BM_RenderFrame
row 'one frame, hot caches (`BM_RenderFrame`)' 'under 2 ms' "${column_cells[@]}" '-'
column frame_bench BM_RenderFrameColdCache
row 'one unchanged frame, cold caches (`BM_RenderFrameColdCache`)' '' "${column_cells[@]}" '-'
column frame_bench BM_RenderChangedFrameColdCache
row 'one changed frame, cold caches (`BM_RenderChangedFrameColdCache`)' 'half of before' \
    "${column_cells[@]}" '-'
column turn_bench
row 'one computer turn (`BM_ComputerTurn`)' 'under 20 us' "${column_cells[@]}" '-'
