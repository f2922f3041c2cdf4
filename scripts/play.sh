#!/usr/bin/env bash
# Builds the Linux game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh play
cmake --preset linux >/dev/null
cmake --build --preset linux --target nekoflip
exec build/linux/nekoflip
