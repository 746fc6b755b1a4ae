#!/usr/bin/env bash
# The real program under Xvfb with an event for today in its event list: a
# long event (46 and 168 characters) shows in the special-day row and leaves
# the other rows as a short event does. The text is blue on a white opaque
# plate without shadow, so blue pixels are text pixels.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"

settings='[Form]\nTop=100\nLeft=100\nWidth=222\nHeight=294\nOpacity=1\n[Font]\nColor=FF0000FF\n'
settings+='[Effect]\nShadow=0\n[Back]\nColor1=FFFFFFFF\nGradient=0\nGazou=0\n'

# The special-day row in window pixels (the content starts at 10, 10 and the
# row spans 84..108 of it), with a pixel to spare.
row_top=93 row_bottom=119

# Starts the program with TEXT as today's event and prints the blue pixels of
# its window outside the special-day row, then those inside it.
#   blue_pixels TEXT
blue_pixels() {
    printf '\xef\xbb\xbf%s,%s\r\n' "$(date +%Y/%-m/%-d)" "$1" >"$work/PerchletDay2.csv"
    start_widget "$settings"
    local geometry=
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$widget")"
        geometry="$X,$Y,$WIDTH,$HEIGHT"
        [[ $geometry == 100,100,222,294 ]] && break
        sleep 0.1
    done
    [[ $geometry == 100,100,222,294 ]] || { echo "FAIL: widget at $geometry"; exit 1; }
    sleep 1.5
    import -window root "$work/shot.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    convert "$work/shot.png" -crop 222x294+100+100 +repage -depth 8 txt:- |
        awk -v top="$row_top" -v bottom="$row_bottom" -F'[,:() ]+' 'NR > 1 {
            y = $2; r = $3; g = $4; b = $5
            if (b > 150 && r < 120 && g < 120) {
                if (y >= top && y <= bottom) inside++; else outside++
            }
        } END { print outside + 0, inside + 0 }'
}

read -r short_outside short_inside < <(blue_pixels '元日')
echo "a short event: $short_outside blue pixels outside its row, $short_inside inside"
((short_inside > 20)) || { echo "FAIL: the short event does not show"; exit 1; }

sentence='家族で温泉旅行に出かける日、朝八時に駅前で集合。'
long=$sentence$sentence$sentence$sentence$sentence$sentence$sentence
for length in 46 168; do
    read -r outside inside < <(blue_pixels "${long:0:length}")
    echo "$length characters: $outside blue pixels outside its row, $inside inside"
    # The clock's seconds and the readouts' figures change between the runs:
    # a few digits' worth of pixels.
    ((outside <= short_outside + 150)) ||
        { echo "FAIL: the $length-character event paints outside its row"; exit 1; }
    ((inside > 3 * short_inside)) || { echo "FAIL: the $length-character event does not show"; exit 1; }
done
echo "long events stay inside the special-day row"
