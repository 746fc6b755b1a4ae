#!/usr/bin/env bash
# The real program under Xvfb: a right click on the widget opens the menu, its
# first item opens the settings dialog "設定", "全削除" asks in a box "確認", a
# failed write of the event list shows the error report "Perchlet", and Escape
# closes the dialog again while the widget goes on. Every window carries
# exactly its own title.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
start_widget '[Form]\nTop=100\nLeft=100\n'

# Both title properties of a window are exactly the given title: nothing, such
# as the program's name, is added to what the window manager shows.
expect_title() {
    local id=$1 title=$2 name net
    name=$(LC_ALL=C.UTF-8 xprop -notype -id "$id" WM_NAME)
    net=$(LC_ALL=C.UTF-8 xprop -notype -id "$id" _NET_WM_NAME)
    [[ $name == "WM_NAME = \"$title\"" && $net == "_NET_WM_NAME = \"$title\"" ]] || {
        echo "FAIL: window titles '$name' and '$net', expected \"$title\""
        exit 1
    }
}

# A visible window other than the given one whose title matches, waiting up to
# SECONDS.
wait_for_other_window() {
    local pattern=$1 other=$2 deadline=$((SECONDS + $3)) found
    while ((SECONDS < deadline)); do
        found=$(find_windows "$pattern" | grep -vx "$other" |
            head -n 1 || true)
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# The event list file cannot be written: a folder stands in its place.
mkdir "$work/PerchletDay2.csv"
expect_title "$widget" "Perchlet"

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
expect_title "$dialog" "設定"

# "全削除" asks first; Escape answers Cancel.
xdotool mousemove --window "$dialog" 360 453 click 1
question=$(wait_for_window '^確認$' 10) || { echo "FAIL: no confirmation"; exit 1; }
expect_title "$question" "確認"
xdotool windowfocus --sync "$question"
xdotool key Escape
# The widget goes on even if the question lingers; the closing dialog is checked.
wait_for_no_window '^確認$' 5 || true

# "追加" fails to write the event list: the error report shows the message.
xdotool mousemove --window "$dialog" 268 454 click 1
report=$(wait_for_other_window '^Perchlet$' "$widget" 10) || { echo "FAIL: no error report"; exit 1; }
expect_title "$report" "Perchlet"
xdotool windowfocus --sync "$report"
xdotool key Return
for _ in $(seq 50); do
    [[ -z $(find_windows '^Perchlet$' | grep -vx "$widget") ]] && break
    sleep 0.1
done

xdotool windowfocus --sync "$dialog"
xdotool key Escape
wait_for_no_window '^設定$' 5 || { echo "FAIL: the dialog did not close"; exit 1; }
kill -0 "$pid" || { echo "FAIL: the widget ended"; exit 1; }
echo "menu opened the settings dialog, which closed again"
