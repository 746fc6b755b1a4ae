# Sourced by the tests of the real program: a private Xvfb screen on a free
# display, a scratch folder holding a copy of the program (so its files start
# fresh beside it), and cleanup of both and of the program on exit.
#   start_session PROGRAM   then: "$work/perchlet" &; pid=$!

start_session() {
    work=$(mktemp -d)
    trap end_session EXIT
    cp "$1" "$work/perchlet"
    # Xvfb picks a free display itself and reports it.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    export DISPLAY=:$(head -n 1 "$work/display")
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    unset QT_QPA_PLATFORM
}

end_session() {
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}

# Prints the id of a visible window whose title matches, waiting up to SECONDS;
# windows that come and go meanwhile (menus) do not disturb the search.
#   wait_for_window PATTERN SECONDS
wait_for_window() {
    local deadline=$((SECONDS + $2)) found
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
