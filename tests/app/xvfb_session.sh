# Sourced by the tests of the real program: a private Xvfb screen (started by
# the project's one Xvfb starter, which proves that it accepts clients), a
# scratch folder holding a copy of the program (so its files start fresh
# beside it), and cleanup of both and of the program on exit. CTest runs these
# tests one at a time (resource lock "xserver"), so they never race for a
# server or for the pointer.
#   start_session PROGRAM   then: "$work/perchlet" >"$work/program.log" 2>&1 &; pid=$!
#                           or: start_widget SETTINGS
# A test that fails shows what the program printed.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# Window titles are Japanese, and xdotool turns them into text through the C
# library's locale: under the C locale (a fresh machine, CI) no Japanese title
# would ever match. The X tools get a UTF-8 locale; the program keeps the
# locale of the test.
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }
xprop() { LC_ALL=C.UTF-8 command xprop "$@"; }

start_session() {
    work=$(mktemp -d)
    trap end_session EXIT
    # A test stopped by a signal (Ctrl+C, a timeout's SIGTERM) cleans up too.
    trap 'exit 130' INT
    trap 'exit 143' TERM
    cp "$1" "$work/perchlet"
    xvfb_start 800x600x24 || { echo "FAIL: no X server could be started"; exit 1; }
    unset QT_QPA_PLATFORM
}

end_session() {
    local status=$?
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    if [[ $status -ne 0 && -s "$work/program.log" ]]; then
        echo "The program printed:"
        sed 's/^/    /' "$work/program.log"
    fi
    xvfb_stop
    rm -rf "$work"
}

# Starts the program on a settings file of the given text (backslash escapes
# such as \n are turned into their characters) and waits for its widget: sets
# pid, and widget to the window's id; a widget that does not show fails the test.
#   start_widget SETTINGS
# shellcheck disable=SC2034 # pid and widget are for the test that sources this
start_widget() {
    printf '%b' "$1" >"$work/Perchlet.ini"
    "$work/perchlet" >"$work/program.log" 2>&1 &
    pid=$!
    widget=$(wait_for_window '^Perchlet$' 30) || { echo "FAIL: no widget"; exit 1; }
}

# Prints the ids of the program's visible windows whose title (_NET_WM_NAME,
# the UTF-8 title window managers show) matches the extended regular
# expression PATTERN. The legacy WM_NAME is no guide: in the C locale Qt cannot
# put a Japanese title into it.
#   find_windows PATTERN
find_windows() {
    local id title
    for id in $(xdotool search --onlyvisible --classname '^perchlet$' 2>/dev/null); do
        title=$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null |
            sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
        [[ $title =~ $1 ]] && echo "$id"
    done
    return 0
}

# Prints the id of a visible window whose title matches, waiting up to SECONDS;
# windows that come and go meanwhile (menus) do not disturb the search. Gives
# up early once the program ($pid) has ended.
#   wait_for_window PATTERN SECONDS
wait_for_window() {
    local deadline=$((SECONDS + $2)) found
    while ((SECONDS < deadline)); do
        found=$(find_windows "$1" | head -n 1)
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        # A program that has ended shows no window any more.
        [[ -n "${pid:-}" ]] && ! kill -0 "$pid" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

# Waits up to SECONDS until no visible window's title matches PATTERN; fails
# (returns 1) when one still does then.
#   wait_for_no_window PATTERN SECONDS
wait_for_no_window() {
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        [[ -z $(find_windows "$1") ]] && return 0
        sleep 0.1
    done
    return 1
}

# Ends the program through its menu's "Exit", the last item (Up from the
# opened menu goes to it), and waits for its exit code 0; a slow start may
# miss the first click. The menu opens at (X, Y), default (200, 200).
#   exit_through_menu [X Y]
exit_through_menu() {
    local x=${1:-200} y=${2:-200} status=0
    for _ in 1 2 3 4 5; do
        xdotool mousemove "$x" "$y" click 3
        sleep 0.5
        xdotool key Up Return
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.1
        done
        xdotool key Escape
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: Exit did not end the program"
        exit 1
    fi
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || { echo "FAIL: the program ended with exit code $status"; exit 1; }
}
