#!/usr/bin/env bash
# The real game under valgrind's memcheck in an Xvfb window: a few moves on
# marked squares read from the screen, then the window's close button. Fails
# on any invalid access and on any definite leak.
#   valgrind_game.sh <nekoflip> <x11 probe> <suppressions> <work dir> [moves]
set -euo pipefail

game=$1
probe=$2
suppressions=$3
work=$4
moves=${5:-8}

rm -rf "$work"
mkdir -p "$work"

source "$(dirname "$0")/../support/private_display.sh"
game_pid=
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    stop_private_display
}
trap cleanup EXIT
start_private_display 1024x768x24 "$work/xvfb.log"

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --track-origins=yes --keep-debuginfo=yes \
    --suppressions="$suppressions" --log-file="$work/memcheck.log" \
    "$game" &
game_pid=$!

window=$("$probe" wait 120) || { echo "FAILED: the game showed no board" >&2; exit 1; }
played=0
for ((i = 0; i < moves; ++i)); do
    if ! "$probe" reply "$window"; then
        break  # a pass notice or the end of the game: enough has been played
    fi
    played=$((played + 1))
done
"$probe" close "$window"

status=0
wait "$game_pid" || status=$?
game_pid=
grep -E 'ERROR SUMMARY|definitely lost|Invalid|uninitialised' "$work/memcheck.log" || true
echo "moves played with their replies: $played; valgrind exit status: $status"
if [[ $status -ne 0 ]]; then
    echo "FAILED: memcheck found errors (see $work/memcheck.log)" >&2
    sed -n '/== [A-Z].*\(Invalid\|uninitialised\|definitely\)/,/==$/p' "$work/memcheck.log" | head -80 >&2
    exit 1
fi
if [[ $played -lt 3 ]]; then
    echo "FAILED: only $played moves were played" >&2
    exit 1
fi
grep -q 'ERROR SUMMARY: 0 errors' "$work/memcheck.log" || { echo "FAILED: no clean summary" >&2; exit 1; }
