#!/usr/bin/env bash
# Starts the game with no display to open a window on: it must report that on
# standard error and end with a non-zero exit code instead of running on.
set -uo pipefail
program=$1
# In the folder CTest starts it in, the build tree.
errors=$(mktemp -p .)
trap 'rm -f "$errors"' EXIT

# No driver named: the layer must not let an invisible off-screen window stand in.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER WIN32_LAYER_BACKEND=sdl2 \
    timeout 60 "$program" 2>"$errors" </dev/null
status=$?

if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    echo "expected a failing exit code, got $status"
    exit 1
fi
if ! grep -q '^Nekoflip: .' "$errors"; then
    echo "expected a line 'Nekoflip: ...' on standard error, got:"
    cat "$errors"
    exit 1
fi
echo "exit code $status: $(cat "$errors")"
