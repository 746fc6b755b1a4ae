#!/usr/bin/env bash
# The real program started beside a settings file with an empty text colour:
# the error box titled exactly "アプリケーションエラー" appears, the widget never does, the
# program ends with exit code 1 once the box is closed, and the settings file
# is left byte for byte as it was.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
printf '[Form]\r\nTop=50\r\nLeft=60\r\n[Font]\r\nColor=\r\n' > "$work/Perchlet.ini"
cp "$work/Perchlet.ini" "$work/expected.ini"
"$work/perchlet" >"$work/program.log" 2>&1 &
pid=$!

box=$(wait_for_window "アプリケーションエラー" 30) || { echo "FAIL: no error box"; exit 1; }
# The window manager shows exactly the box's own title, nothing added.
for property in WM_NAME _NET_WM_NAME; do
    shown=$(LC_ALL=C.UTF-8 xprop -notype -id "$box" "$property")
    [[ $shown == "$property = \"アプリケーションエラー\"" ]] || {
        echo "FAIL: $shown"
        exit 1
    }
done
if [[ -n $(find_windows '^Perchlet$') ]]; then
    echo "FAIL: the widget appeared"
    exit 1
fi
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return

status=0
timeout 20 tail --pid="$pid" -f /dev/null || { echo "FAIL: the program did not end"; exit 1; }
wait "$pid" || status=$?
pid=
[[ $status -eq 1 ]] || { echo "FAIL: exit code $status, expected 1"; exit 1; }
cmp -s "$work/Perchlet.ini" "$work/expected.ini" || { echo "FAIL: settings file changed"; exit 1; }
echo "creation error: exit code 1, widget never shown, settings file unchanged"
