#!/usr/bin/env bash
# The real program under Xvfb started with a stored size far below 60 x 60:
# the widget opens at 60 x 60; and with one far beyond the screen: it opens no
# larger than the screen, its menu opens from a right click and Exit ends it.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"

# Waits until the widget's size is EXPECTED (WIDTHxHEIGHT) or fails.
expect_size() {
    local size=
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$widget")"
        size="${WIDTH}x${HEIGHT}"
        [[ $size == "$1" ]] && return 0
        sleep 0.1
    done
    echo "FAIL: widget is $size, expected $1"
    exit 1
}

start_widget '[Form]\nTop=100\nLeft=100\nWidth=10\nHeight=5\n'
expect_size 60x60
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

start_widget '[Form]\nTop=10\nLeft=20\nWidth=99999999\nHeight=99999999\n'
expect_size 800x600
exit_through_menu 100 100
grep -qx 'Width=800' "$work/Perchlet.ini" && grep -qx 'Height=600' "$work/Perchlet.ini" ||
    { echo "FAIL: saved $(grep -E 'Width|Height' "$work/Perchlet.ini" | tr '\n' ' ')"; exit 1; }
echo "a stored size of 10 x 5 opens as 60 x 60, one of 99999999 as the screen's 800 x 600"
