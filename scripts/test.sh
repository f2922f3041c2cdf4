#!/usr/bin/env bash
# Builds every configuration and runs every test but the long runs (label
# long, ctest --preset linux-long). Ends with CTest's summary and the reason
# of every test that was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

# NEKOFLIP_JOBS caps the parallel jobs on a shared machine.
jobs=${NEKOFLIP_JOBS:-$(nproc)}

cmake --preset windows
cmake --build --preset windows -j "$jobs"

cmake --preset linux-asan
cmake --build --preset linux-asan -j "$jobs"

cmake --preset linux
cmake --build --preset linux -j "$jobs"

# The browser build, which the linux preset's browser tests load.
cmake --preset web
cmake --build --preset web -j "$jobs"

# Sanitized build: the fast suites (window-system scripts run in the plain build).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset linux-asan -j "$jobs"

# Everything else but the long runs, the end-to-end runs included.
status=0
ctest --preset linux -j "$jobs" || status=$?

# CTest's summary names skipped tests without their reasons: say them.
python3 scripts/skipped_tests.py build/linux-asan build/linux
exit "$status"
