# A private X display for a test or a measuring script: Xvfb on a display
# number it picks itself, so runs side by side never meet. Source it, then
#   start_private_display [SCREEN [LOG]]   SCREEN like 1024x768x24 (the default),
#                                          LOG for Xvfb's output (default none)
# exports DISPLAY (and drops WAYLAND_DISPLAY), and
#   stop_private_display
# stops the server again; call it from the script's EXIT trap.
# The Python end-to-end scripts get theirs from tests/e2e/x_session.py.

private_display_pid=

start_private_display() {
    local screen=${1:-1024x768x24} log=${2:-/dev/null} fd number
    # Xvfb writes the number it chose to this pipe once it takes clients.
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
    private_display_pid=$!
    if ! read -r -t 30 -u "$fd" number; then
        exec {fd}<&-
        echo "FAILED: Xvfb gave no display number within 30 s" >&2
        stop_private_display
        return 1
    fi
    exec {fd}<&-
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

stop_private_display() {
    if [[ -n "$private_display_pid" ]]; then
        kill "$private_display_pid" 2>/dev/null || true
        wait "$private_display_pid" 2>/dev/null || true
        private_display_pid=
    fi
}
