#!/usr/bin/env bash
# The real program under Xvfb: a click on the widget followed at once by a drag
# (the second press comes within the double-click interval) moves the widget
# by the pointer's movement.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
start_widget '[Form]\nTop=100\nLeft=100\nWidth=222\nHeight=294\n'

position() {
    eval "$(xdotool getwindowgeometry --shell "$widget")"
    echo "$X,$Y"
}

# Wait until the widget stands where its settings put it.
for _ in $(seq 50); do [[ $(position) == 100,100 ]] && break; sleep 0.1; done
[[ $(position) == 100,100 ]] || { echo "FAIL: widget at $(position), expected 100,100"; exit 1; }
sleep 1

# Click, then at once press, move and release: one double click and a drag.
xdotool mousemove 150 200 click 1 mousedown 1 mousemove 200 260 mouseup 1
for _ in $(seq 50); do [[ $(position) == 150,160 ]] && break; sleep 0.1; done
[[ $(position) == 150,160 ]] || { echo "FAIL: widget at $(position), expected 150,160"; exit 1; }
kill -0 "$pid" || { echo "FAIL: the widget ended"; exit 1; }
echo "click then drag moved the widget from 100,100 to 150,160"
