#!/usr/bin/env bash
# The real perchlet.exe under Wine on a private Xvfb with a window manager: it
# starts with a settings file beside it, paints its plate and texts in the
# colours of that file at the place it names, and on a close request from the
# window manager ends with all twenty settings saved beside it.
#   perchlet_exe_test.sh PERCHLET_EXE [SCREENSHOT.png]
set -euo pipefail
exe=$1
screenshot=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)

source "$root/scripts/xvfb.sh"
source "$root/scripts/windows/wine-env.sh"
work=$(mktemp -d)
pid=
wm=
finish() {
    local status=$?
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
    if [[ $status -ne 0 && -s $work/program.log ]]; then
        echo "The program printed:"
        sed 's/^/    /' "$work/program.log"
    fi
    xvfb_stop
    rm -rf "$work"
}
trap finish EXIT
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }

xvfb_start 800x600x24 || { echo "FAIL: no X server could be started"; exit 1; }
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
cp "$exe" "$work/perchlet.exe"
# A blue plate, yellow text without shadow, fully opaque, at (120, 90).
printf '%s\r\n' '[Form]' 'Top=90' 'Left=120' 'Width=200' 'Height=240' 'Opacity=1' \
    '[Back]' 'Color1=FF3060C0' 'Color2=FF3060C0' '[Font]' 'Color=FFFFFF00' 'White=0' \
    '[Effect]' 'Shadow=0' >"$work/Perchlet.ini"
(cd "$work" && exec "$wine" perchlet.exe) >"$work/program.log" 2>&1 &
pid=$!

window=
for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Perchlet$' 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended at start"; exit 1; }
    sleep 0.1
done
[[ -n $window ]] || { echo "FAIL: no window titled Perchlet"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $X == 120 && $Y == 90 && $WIDTH == 200 && $HEIGHT == 240 ]] || {
    echo "FAIL: window at ${X},${Y} ${WIDTH}x${HEIGHT}, expected 120,90 200x240"
    exit 1
}

# Counts the pixels of the window's rectangle near a colour (within 40 per channel).
count_near() {
    local r=$1 g=$2 b=$3
    convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 txt:- |
        awk -v r="$r" -v g="$g" -v b="$b" -F"[(),]" 'NR > 1 {
            d1 = $3 - r; d2 = $4 - g; d3 = $5 - b
            if (d1 < 0) d1 = -d1; if (d2 < 0) d2 = -d2; if (d3 < 0) d3 = -d3
            if (d1 <= 40 && d2 <= 40 && d3 <= 40) n++
        } END { print n + 0 }'
}
# The first paint may follow the mapping a little later; the clock line
# changes every second, so the face is taken again until it holds both.
plate=0
text=0
for _ in $(seq 1 30); do
    sleep 0.5
    import -window root "$work/shot.png"
    plate=$(count_near 48 96 192)
    text=$(count_near 255 255 0)
    ((plate > WIDTH * HEIGHT / 2 && text > 200)) && break
done
[[ -n $screenshot ]] && cp "$work/shot.png" "$screenshot"
((plate > WIDTH * HEIGHT / 2)) || { echo "FAIL: $plate plate-coloured pixels of $((WIDTH * HEIGHT))"; exit 1; }
((text > 200)) || { echo "FAIL: only $text text-coloured pixels"; exit 1; }

# The window manager's close request ends the program, which saves on closing.
rm "$work/Perchlet.ini"
wmctrl -i -c "$window"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program did not end on the close request"
    exit 1
fi
wait "$pid" || { echo "FAIL: the program ended with status $?"; exit 1; }
pid=
[[ -f $work/Perchlet.ini ]] || { echo "FAIL: no Perchlet.ini saved beside the program"; exit 1; }
keys=$(grep -cE '^[A-Za-z0-9]+=' "$work/Perchlet.ini" || true)
[[ $keys == 20 ]] || { echo "FAIL: Perchlet.ini holds $keys keys, expected 20"; cat "$work/Perchlet.ini"; exit 1; }
for line in Top=90 Left=120 Color1=FF3060C0 Color=FFFFFF00 Shadow=0; do
    grep -qxE "$line"$'\r'"?" "$work/Perchlet.ini" || { echo "FAIL: Perchlet.ini lacks $line"; cat "$work/Perchlet.ini"; exit 1; }
done
echo "perchlet.exe under Wine: painted, closed and saved its settings"
