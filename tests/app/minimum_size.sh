#!/usr/bin/env bash
# The real program under Xvfb started with a stored size far below 60 x 60:
# the widget opens at 60 x 60.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
start_widget '[Form]\nTop=100\nLeft=100\nWidth=10\nHeight=5\n'
size=
for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$widget")"
    size="${WIDTH}x${HEIGHT}"
    [[ $size == 60x60 ]] && break
    sleep 0.1
done
[[ $size == 60x60 ]] || { echo "FAIL: widget is $size, expected 60x60"; exit 1; }
echo "a stored size of 10 x 5 opens as 60 x 60"
