#!/usr/bin/env bash
# The real program under Xvfb: a right click on the widget opens the menu, its
# first item opens the settings dialog "設定", and "終了" closes it again while
# the widget goes on.
set -euo pipefail
program=$1

work=$(mktemp -d)
display=:$((200 + RANDOM % 500))
cleanup() {
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp "$program" "$work/perchlet"
printf '[Form]\nTop=100\nLeft=100\n' > "$work/Perchlet.ini"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

unset QT_QPA_PLATFORM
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
