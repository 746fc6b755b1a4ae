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
widget=$(timeout 20 xdotool search --sync --onlyvisible --name '^Perchlet$' | head -n 1)
[[ -n "$widget" ]] || { echo "FAIL: no widget"; exit 1; }
sleep 0.5
xdotool mousemove 200 200 click 3
sleep 0.5
xdotool key Down Return
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^設定$' | head -n 1) || true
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
