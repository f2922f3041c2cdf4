#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the web preset and
# serves the built folder (plain static files) on this machine only.
#   scripts/web.sh           build, then serve on http://127.0.0.1:8000/ (Ctrl+C stops)
#   scripts/web.sh build     build only: build/web/site is the folder to host
#   scripts/web.sh measure   page load, download size and idle CPU, beside the
#                            Linux build's idle CPU (builds the linux preset too)
# NEKOFLIP_WEB_PORT picks another port for the server.
set -euo pipefail
cd "$(dirname "$0")/.."

command=${1:-serve}
case "$command" in
    serve | build) scripts/setup.sh web ;;
    measure) scripts/setup.sh test ;;
    *) echo "usage: $0 [serve|build|measure]" >&2; exit 2 ;;
esac

jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --preset web
cmake --build --preset web -j "$jobs"
site=build/web/site

case "$command" in
    build)
        echo "Built $site: host it with any web server."
        ;;
    measure)
        cmake --preset linux
        cmake --build --preset linux -j "$jobs"
        exec /usr/bin/python3 tests/web/measure_web.py --site "$site" --linux-exe build/linux/nekoflip
        ;;
    serve)
        port=${NEKOFLIP_WEB_PORT:-8000}
        # Loopback only: the server is for playing on this machine, not for the network.
        exec python3 scripts/web_server.py --directory "$site" --port "$port"
        ;;
esac
