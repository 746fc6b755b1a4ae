#!/usr/bin/env bash
# The real program under Xvfb: a right click on the widget opens the menu, its
# first item opens the settings dialog "設定", and Escape closes it again while the
# widget goes on.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
printf '[Form]\nTop=100\nLeft=100\n' > "$work/Perchlet.ini"
"$work/perchlet" &
pid=$!
widget=$(wait_for_window '^Perchlet$' 30) || { echo "FAIL: no widget"; exit 1; }

# A right click on the content, then the menu's first item. A slow start may
# miss the first click; the menu is tried again until the dialog shows.
dialog=
for _ in 1 2 3 4 5; do
    sleep 1
    xdotool mousemove 200 200 click 3
    sleep 0.5
    xdotool key Down Return
    dialog=$(wait_for_window '^設定$' 6) && break
    xdotool key Escape
done
[[ -n "$dialog" ]] || { echo "FAIL: the settings dialog did not open"; exit 1; }
xdotool windowfocus --sync "$dialog"
xdotool key Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^設定$' >/dev/null 2>&1 || break
    sleep 0.1
done
if xdotool search --onlyvisible --name '^設定$' >/dev/null 2>&1; then
    echo "FAIL: the dialog did not close"
    exit 1
fi
kill -0 "$pid" || { echo "FAIL: the widget ended"; exit 1; }
echo "menu opened the settings dialog, which closed again"
