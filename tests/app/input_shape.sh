#!/usr/bin/env bash
# The real program under Xvfb: the transparent strip right of and below the
# plate and the plate's rounded corners let the pointer through to the window
# below (here the root window); the plate, its rim included, belongs to the
# widget. After a resize the shape follows the new plate.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
start_widget '[Form]\nTop=100\nLeft=100\nWidth=222\nHeight=294\n'
root=$(( $(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') ))

# The window that takes a press at x, y.
window_at() {
    xdotool mousemove "$1" "$2"
    eval "$(xdotool getmouselocation --shell)"
    echo "$WINDOW"
}

expect() { # x y root|widget what
    local want=$root found
    [[ $3 == widget ]] && want=$widget
    found=$(window_at "$1" "$2")
    [[ $found == "$want" ]] || { echo "FAIL: $4 ($1,$2) is window $found, expected the $3"; exit 1; }
}

# The plate spans 100..311 x 100..383 until the shape is set and the window shown.
for _ in $(seq 50); do [[ $(window_at 316 200) == "$root" ]] && break; sleep 0.1; done

expect 200 200 widget "plate"
expect 105 200 widget "plate rim"
expect 316 200 root "right strip"
expect 321 390 root "bottom-right corner of the window"
expect 200 388 root "bottom strip"
expect 101 101 root "rounded top-left corner"
expect 310 382 root "rounded bottom-right corner"
expect 307 379 widget "inside the bottom-right rounding"

# A larger window: the shape follows.
xdotool windowsize "$widget" 300 320
for _ in $(seq 50); do [[ $(window_at 385 200) == "$widget" ]] && break; sleep 0.1; done
expect 385 200 widget "plate after the resize"
expect 395 200 root "right strip after the resize"
expect 200 415 root "bottom strip after the resize"
kill -0 "$pid" || { echo "FAIL: the widget ended"; exit 1; }
echo "strip and corners pass presses through; the plate takes them, before and after a resize"
