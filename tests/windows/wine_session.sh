# Sourced by the tests of the real perchlet.exe under Wine: a private Xvfb
# with the openbox window manager, a scratch folder, and cleanup of both and
# of the program on exit. A test that fails shows what the program printed.
#   start_wine_session                 sets $work, starts the X server and openbox
#   start_program FOLDER [COMMAND…]    runs FOLDER\perchlet.exe from FOLDER through
#                                      COMMAND (say env LANG=…), sets $pid
#   wait_for_window                    sets $window and X Y WIDTH HEIGHT
#   close_program                      the window manager's close; waits for a clean end
#   check_settings FILE LINE…          twenty keys, and the given lines
#   take_shot; count_near R G B        pixels of the window near a colour

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/xvfb.sh"
source "$root/scripts/windows/wine-env.sh"
pid=
wm=
# Window titles are Japanese; the X tools read them through a UTF-8 locale.
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }

start_wine_session() {
    work=$(mktemp -d)
    trap end_wine_session EXIT
    xvfb_start 800x600x24 || { echo "FAIL: no X server could be started"; exit 1; }
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
}

end_wine_session() {
    local status=$?
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    # Hook for the test's own cleanup, run before the folder goes.
    declare -F cleanup_test >/dev/null && cleanup_test
    [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
    if [[ $status -ne 0 && -s $work/program.log ]]; then
        echo "The program printed:"
        sed 's/^/    /' "$work/program.log"
    fi
    xvfb_stop
    rm -rf "$work"
}

# Runs perchlet.exe from its folder, through a command that sets its user or
# its environment when one is given.
start_program() {
    local folder=$1
    shift
    (cd "$folder" && exec "$@" "$wine" perchlet.exe) >"$work/program.log" 2>&1 &
    pid=$!
}

# Waits for the started program's window to be there and to stay: one found
# in the moment it is made may be gone the next (Wine makes some windows
# twice while a program starts). Sets $window and its geometry X Y WIDTH HEIGHT.
wait_for_window() {
    local geometry steady=0 found=
    window=
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended at start"; exit 1; }
        found=$(xdotool search --name '^Perchlet$' 2>/dev/null | head -n 1 || true)
        geometry=
        [[ -n $found ]] && geometry=$(xdotool getwindowgeometry --shell "$found" 2>/dev/null || true)
        if [[ -n $geometry && $found == "$window" ]]; then
            ((++steady >= 5)) && { eval "$geometry"; return 0; }
        else
            steady=0
            window=$found
        fi
        sleep 0.1
    done
    echo "FAIL: no window titled Perchlet"
    exit 1
}

# Waits up to 30 s for the program to end by itself, and for a clean status.
wait_for_end() {
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program did not end"
        exit 1
    fi
    wait "$pid" || { echo "FAIL: the program ended with status $?"; exit 1; }
    pid=
}

# Asks the window manager to close the window and waits for a clean end. A
# request that reaches a program still starting up may go unanswered, so it
# is repeated every 5 s, for 30 s in all.
close_program() {
    local tenth
    for tenth in $(seq 0 299); do
        ((tenth % 50 == 0)) && wmctrl -i -c "$window"
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    wait_for_end
}

# A settings file holds all twenty keys, the given lines among them. The
# file is read as the given encoding (iconv's name; default UTF-8).
check_settings() {
    local file=$1 line keys text
    shift
    text=$(iconv -f "${encoding:-UTF-8}" -t UTF-8 "$file") ||
        { echo "FAIL: $file is not ${encoding:-UTF-8}"; exit 1; }
    keys=$(grep -cE '^[A-Za-z0-9]+=' <<<"$text" || true)
    [[ $keys == 20 ]] || { echo "FAIL: $file holds $keys keys, expected 20"; echo "$text"; exit 1; }
    for line in "$@"; do
        grep -qxF "$line"$'\r' <<<"$text" || grep -qxF "$line" <<<"$text" ||
            { echo "FAIL: $file lacks $line"; echo "$text"; exit 1; }
    done
}

take_shot() {
    import -window root "$work/shot.png"
}

# Counts the pixels of the window's rectangle in the last shot near a colour
# (within 40 per channel).
count_near() {
    local r=$1 g=$2 b=$3
    convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 txt:- |
        awk -v r="$r" -v g="$g" -v b="$b" -F"[(),]" 'NR > 1 {
            d1 = $3 - r; d2 = $4 - g; d3 = $5 - b
            if (d1 < 0) d1 = -d1; if (d2 < 0) d2 = -d2; if (d3 < 0) d3 = -d3
            if (d1 <= 40 && d2 <= 40 && d3 <= 40) n++
        } END { print n + 0 }'
}
