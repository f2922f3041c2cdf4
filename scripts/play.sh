#!/usr/bin/env bash
# Builds the game alone (optimised, no tests) in build/play and starts it.
# Later runs only rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh play

log=build/play/build.log
mkdir -p build/play
if [[ ! -f build/play/build.ninja ]]; then
    echo "Building Nekoflip (the first time takes a minute)..."
    if ! cmake --preset play >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
fi
if ! cmake --build --preset play >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
exec build/play/nekoflip
