# The one Xvfb starter of the project, sourced by the tests of the real
# program, scripts/screenshot.sh and the measuring scripts under bench/.
#
#   source scripts/xvfb.sh
#   xvfb_start [WIDTHxHEIGHTxDEPTH]   starts a private X server, exports DISPLAY
#   xvfb_stop                         stops it (also safe when none runs)
#
# A display counts as started only once a client has really connected to it
# (xdpyinfo). When that does not happen, the server's log is printed and one
# more server is tried on a display number of its own; only then does
# xvfb_start fail.

XVFB_PID=
XVFB_LOG=

# _xvfb_try SCREEN [DISPLAY]: one server; without DISPLAY, Xvfb picks a free one.
_xvfb_try() {
    local screen=$1 wanted=${2:-} numberfile display deadline
    XVFB_LOG=$(mktemp "${TMPDIR:-/tmp}/xvfb-log.XXXXXX")
    numberfile=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
    if [[ -n $wanted ]]; then
        Xvfb "$wanted" -screen 0 "$screen" -nolisten tcp >"$XVFB_LOG" 2>&1 &
        XVFB_PID=$!
        echo "${wanted#:}" >"$numberfile"
    else
        # Xvfb writes the display number it took once it listens.
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberfile" >"$XVFB_LOG" 2>&1 &
        XVFB_PID=$!
    fi
    deadline=$((SECONDS + 30))
    display=
    while ((SECONDS < deadline)) && kill -0 "$XVFB_PID" 2>/dev/null; do
        [[ -z $display && -s $numberfile ]] && display=:$(head -n 1 "$numberfile")
        if [[ -n $display ]] && xdpyinfo -display "$display" >/dev/null 2>&1; then
            rm -f "$numberfile"
            export DISPLAY=$display
            return 0
        fi
        sleep 0.1
    done
    rm -f "$numberfile"
    echo "Xvfb on display ${display:-(none taken)} accepted no client; its log:" >&2
    sed 's/^/    /' "$XVFB_LOG" >&2
    _xvfb_kill
    return 1
}

_xvfb_kill() {
    if [[ -n $XVFB_PID ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    XVFB_PID=
}

# A display number with neither a lock file nor a socket, above the ones in use.
_xvfb_free_display() {
    local number
    for number in $(seq 90 190); do
        [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] || { echo ":$number"; return 0; }
    done
    return 1
}

xvfb_start() {
    local screen=${1:-800x600x24} other
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it)" >&2; return 1; }
    _xvfb_try "$screen" && return 0
    other=$(_xvfb_free_display) || return 1
    echo "Trying once more on display $other." >&2
    _xvfb_try "$screen" "$other"
}

xvfb_stop() {
    _xvfb_kill
    [[ -n $XVFB_LOG ]] && rm -f "$XVFB_LOG"
    XVFB_LOG=
}
