#!/usr/bin/env bash
# The real program under Xvfb with a photo far larger than the plate as its
# background (an 8000 x 8000 PNG, an 8000 x 6000 JPEG as a 48-megapixel camera
# takes, a 5000 x 5000 PNG): the picture shows, red on the left and blue on the
# right, no error box opens, and the program's peak memory stays within a few
# MB of the same widget on a plain background.
#   big_picture.sh PROGRAM [ROUNDS]
# With ROUNDS, each case runs that many times and the peaks are printed, with
# their median, to measure.
set -euo pipefail
program=$1
rounds=${2:-1}

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"

# The pictures: PNGs written row by row (a few hundred kB on disk), the JPEG
# by ImageMagick.
#   write_png PATH WIDTH HEIGHT
write_png() {
    python3 - "$@" <<'EOF'
import struct, sys, zlib
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
half = width // 2
row = b"\0" + b"\xff\0\0" * half + b"\0\0\xff" * (width - half)
packer = zlib.compressobj(6)
body = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", body))
    out.write(chunk(b"IEND", b""))
EOF
}
write_png "$work/photo-8000.png" 8000 8000
write_png "$work/photo-5000.png" 5000 5000
convert -size 8000x6000 xc:red -fill blue -draw 'rectangle 4000,0 7999,5999' -quality 85 \
    "$work/photo-8000.jpg"

base='[Form]\nTop=100\nLeft=100\nWidth=222\nHeight=294\nOpacity=1\n'
base+='[Back]\nColor1=FFFFFFFF\nGradient=0\n'

# Starts the widget on the given background lines, waits until it has shown
# for two seconds, and adds the program's peak resident memory in kB to peaks.
# A picture must show, red on the left and blue on the right of the plate; no
# error box may open.
#   measure BACKGROUND_LINES [picture]
# Prints the red, green and blue of one pixel of the last shot.
#   pixel X Y
pixel() {
    convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

peaks=()
measure() {
    start_widget "$base$1"
    sleep 2
    # The error box has the widget's title and may show before the widget
    # does: the one window of that title must be the widget.
    local windows
    windows=$(find_windows '^Perchlet$')
    [[ $(wc -w <<<"$windows") == 1 ]] || { echo "FAIL: an error box opened for $1"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$windows")"
    [[ ${WIDTH}x$HEIGHT == 222x294 ]] ||
        { echo "FAIL: an error box opened for $1 (a window of ${WIDTH}x$HEIGHT)"; exit 1; }
    if [[ ${2:-} == picture ]]; then
        import -window root "$work/shot.png"
        # Points on the plate's rim, clear of the texts.
        local r g b
        read -r r g b < <(pixel $((X + 5)) $((Y + 150)))
        ((r > 200 && b < 60)) ||
            { echo "FAIL: the plate's left is $r,$g,$b, not the picture's red ($1)"; exit 1; }
        read -r r g b < <(pixel $((X + 205)) $((Y + 150)))
        ((b > 200 && r < 60)) ||
            { echo "FAIL: the plate's right is $r,$g,$b, not the picture's blue ($1)"; exit 1; }
    fi
    peaks+=("$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status")")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# Runs one case ROUNDS times and sets median to the median of its peaks.
#   measure_rounds ROUNDS BACKGROUND_LINES [picture]
measure_rounds() {
    local round
    peaks=()
    for ((round = 0; round < $1; ++round)); do
        measure "$2" "${3:-}"
    done
    median=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(($1 / 2 + 1))p")
    echo "  peaks ${peaks[*]} kB, median $median kB"
}

echo "plain background:"
measure_rounds "$rounds" 'Gazou=0\n'
plain=$median
# The decoding's buffers and the plate-sized picture: a few MB at most.
allowance=8192
for picture in photo-8000.png photo-8000.jpg photo-5000.png; do
    echo "$picture:"
    measure_rounds "$rounds" "Gazou=1\nGazouFile=$work/$picture\n" picture
    ((median <= plain + allowance)) ||
        { echo "FAIL: $picture raises the peak by $((median - plain)) kB"; exit 1; }
done
echo "the photos show at the plate's size within a few MB of a plain background"
