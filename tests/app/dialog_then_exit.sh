#!/usr/bin/env bash
# The real program under Xvfb: the menu opens the settings dialog, "終了"
# closes it, the menu opens the same dialog again (a new one would open
# centred, the same one opens where it was left), Escape closes it, and the
# menu's "Exit" ends the program with exit code 0 after it has written its
# twenty settings.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"
printf '[Form]\nTop=100\nLeft=100\n' > "$work/Perchlet.ini"
"$work/perchlet" >"$work/program.log" 2>&1 &
pid=$!
widget=$(wait_for_window '^Perchlet$' 30) || { echo "FAIL: no widget"; exit 1; }

# A right click on the content, then the menu's first item, until the dialog
# shows (a slow start may miss the first click).
open_dialog() {
    local dialog
    for _ in 1 2 3 4 5; do
        sleep 0.5
        xdotool mousemove 200 200 click 3
        sleep 0.5
        xdotool key Down Return
        dialog=$(wait_for_window '^設定$' 6) && { echo "$dialog"; return 0; }
        xdotool key Escape
    done
    return 1
}

wait_until_closed() {
    for _ in $(seq 100); do
        [[ -n $(find_windows '^設定$') ]] || return 0
        sleep 0.1
    done
    return 1
}

# Where a window stands on the screen, as "X,Y".
position_of() {
    xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: \([0-9-]*,[0-9-]*\).*/\1/p'
}

first=$(open_dialog) || { echo "FAIL: the settings dialog did not open"; exit 1; }
xdotool windowmove --sync "$first" 20 30
moved=$(position_of "$first")
# "終了" at (352, 504), 80 x 22.
xdotool mousemove --window "$first" 392 515 click 1
wait_until_closed || { echo "FAIL: 終了 did not close the dialog"; exit 1; }

second=$(open_dialog) || { echo "FAIL: the settings dialog did not open again"; exit 1; }
reopened=$(position_of "$second")
[[ -n $moved && $reopened == "$moved" ]] || {
    echo "FAIL: the dialog opened again at $reopened, not where it was left ($moved)"
    exit 1
}
xdotool windowfocus --sync "$second"
xdotool key Escape
wait_until_closed || { echo "FAIL: Escape did not close the dialog"; exit 1; }
kill -0 "$pid" || { echo "FAIL: the widget ended with the dialog"; exit 1; }

exit_through_menu
# In a sanitizer build the program's end is checked too.
if grep -Eq 'ERROR: AddressSanitizer|runtime error:' "$work/program.log"; then
    echo "FAIL: the sanitizers reported an error"
    exit 1
fi

keys=$(grep -c '=' "$work/Perchlet.ini")
sections=$(grep '^\[' "$work/Perchlet.ini" | tr -d '\r' | tr '\n' ' ')
[[ $keys -eq 20 && $sections == "[Form] [Font] [Effect] [Color] [Back] [Timer] [Drive] " ]] || {
    echo "FAIL: the settings file holds $keys keys in $sections"
    cat "$work/Perchlet.ini"
    exit 1
}
grep -qx 'Top=100' "$work/Perchlet.ini" || { echo "FAIL: Top not kept"; cat "$work/Perchlet.ini"; exit 1; }
echo "the dialog opened twice as one window, and Exit ended the program with its settings saved"
