# The one Xvfb starter of the project, sourced by the tests of the real
# program, scripts/screenshot.sh and the measuring scripts under bench/.
#
#   source scripts/xvfb.sh
#   xvfb_start [WIDTHxHEIGHTxDEPTH]   starts a private X server, exports DISPLAY
#   xvfb_stop                         stops it (also safe when none runs)
#
# The display number is chosen free both of lock files in /tmp and of sockets
# in /proc/net/unix. The second matters in a chroot or container: its /tmp is
# its own, but the abstract socket names of X servers belong to the network
# namespace, and X clients try those first, so a display whose abstract name
# another server holds would connect the program to that other server. A
# display counts as started only once our server listens on all its sockets
# and a client has really connected to it (xdpyinfo); otherwise the server's
# log is printed and the next free display is tried.

XVFB_PID=
XVFB_LOG=

# Whether display number $1 is in use by anyone, here or in the namespace.
_xvfb_display_taken() {
    [[ -e /tmp/.X$1-lock || -e /tmp/.X11-unix/X$1 ]] && return 0
    grep -qE "[ @]/tmp/\.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# _xvfb_try SCREEN NUMBER: one server on display :NUMBER.
_xvfb_try() {
    local screen=$1 number=$2 deadline
    XVFB_LOG=$(mktemp "${TMPDIR:-/tmp}/xvfb-log.XXXXXX")
    # -noreset: by default the server resets itself when its last client (the
    # check below) disconnects, and refuses the next client while it does.
    Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -noreset >"$XVFB_LOG" 2>&1 &
    XVFB_PID=$!
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)) && kill -0 "$XVFB_PID" 2>/dev/null; do
        # A listener that failed means some other server holds one of the
        # display's sockets: this display is not ours alone.
        # Its listeners are made before its socket file appears.
        if [[ -S /tmp/.X11-unix/X$number ]]; then
            grep -q 'already running\|CreateListener() failed' "$XVFB_LOG" && break
            if xdpyinfo -display ":$number" >/dev/null 2>&1; then
                export DISPLAY=:$number
                return 0
            fi
        fi
        sleep 0.1
    done
    echo "Xvfb on display :$number accepted no client of its own; its log:" >&2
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

xvfb_start() {
    local screen=${1:-800x600x24} number tries=0
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it)" >&2; return 1; }
    # Start at a number of our own so that starters running at the same time
    # rarely meet; two more displays are tried after a failure.
    number=$((100 + ($$ % 300) * 3))
    while ((tries < 3 && number < 1000)); do
        if _xvfb_display_taken "$number"; then
            number=$((number + 1))
            continue
        fi
        ((tries > 0)) && echo "Trying display :$number instead." >&2
        _xvfb_try "$screen" "$number" && return 0
        tries=$((tries + 1))
        number=$((number + 1))
    done
    echo "No X server could be started." >&2
    return 1
}

xvfb_stop() {
    _xvfb_kill
    [[ -n $XVFB_LOG ]] && rm -f "$XVFB_LOG"
    XVFB_LOG=
}
