#!/usr/bin/env bash
# The real perchlet.exe under Wine on a private Xvfb with a window manager: it
# starts with a settings file beside it, paints its plate and texts in the
# colours of that file at the place it names, and on a close request from the
# window manager ends with all twenty settings saved beside it. Then, put in a
# folder its user cannot write (as Program Files is), it keeps its settings in
# %APPDATA%\Perchlet instead. As root, that second run is made as the user
# nobody in a Wine prefix of its own, since root may write anywhere.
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
installed=
finish() {
    local status=$?
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    [[ -n $installed ]] && chmod -R u+w "$installed" 2>/dev/null || true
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
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program did not end on the close request"
        exit 1
    fi
    wait "$pid" || { echo "FAIL: the program ended with status $?"; exit 1; }
    pid=
}

# A settings file holds all twenty keys, the given lines among them.
check_settings() {
    local file=$1 line keys
    shift
    keys=$(grep -cE '^[A-Za-z0-9]+=' "$file" || true)
    [[ $keys == 20 ]] || { echo "FAIL: $file holds $keys keys, expected 20"; cat "$file"; exit 1; }
    for line in "$@"; do
        grep -qxE "$line"$'\r'"?" "$file" || { echo "FAIL: $file lacks $line"; cat "$file"; exit 1; }
    done
}

(cd "$work" && exec "$wine" perchlet.exe) >"$work/program.log" 2>&1 &
pid=$!
wait_for_window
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
close_program
[[ -f $work/Perchlet.ini ]] || { echo "FAIL: no Perchlet.ini saved beside the program"; exit 1; }
check_settings "$work/Perchlet.ini" Top=90 Left=120 Color1=FF3060C0 Color=FFFFFF00 Shadow=0
echo "perchlet.exe under Wine: painted, closed and saved its settings beside it"

# Installed where its user cannot write: a folder of root's for nobody, a
# folder without write permission for anyone else (Wine honours the Unix
# permissions of the user it runs as).
installed=$work/Programs/Perchlet
mkdir -p "$installed"
cp "$exe" "$installed/perchlet.exe"
if ((EUID == 0)); then
    user=nobody
    # Root's own home is closed to other users; the prefix is kept between runs.
    userhome=/var/tmp/perchlet-wine64-nobody
    if [[ ! -f $userhome/prefix/system.reg ]]; then
        rm -rf "$userhome"
        mkdir -p "$userhome"
        chown nobody: "$userhome"
    fi
    chmod 755 "$work" "$work/Programs" "$installed"
    # The X server is reached through its socket; Xvfb without an
    # authorisation file lets every local user in.
    as_user=(runuser -u nobody -- env HOME="$userhome" WINEPREFIX="$userhome/prefix")
    prefix=$userhome/prefix
else
    user=$(id -un)
    as_user=(env)
    prefix=$WINEPREFIX
    chmod 555 "$installed"
fi
appdata=$prefix/drive_c/users/$user/AppData/Roaming/Perchlet
if [[ ! -f $prefix/system.reg ]]; then
    echo "Making the Wine prefix $prefix"
    "${as_user[@]}" "$wine" wineboot --init >"$work/program.log" 2>&1 ||
        { echo "FAIL: no Wine prefix for $user"; exit 1; }
    "${as_user[@]}" wineserver -w || true
fi
rm -rf "$appdata"
(cd "$installed" && exec "${as_user[@]}" "$wine" perchlet.exe) >"$work/program.log" 2>&1 &
pid=$!
wait_for_window
close_program
[[ ! -e $installed/Perchlet.ini ]] || { echo "FAIL: Perchlet.ini appeared in the unwritable program folder"; exit 1; }
[[ -f $appdata/Perchlet.ini ]] || {
    echo "FAIL: no Perchlet.ini in %APPDATA%\\Perchlet of $user; the prefix holds:"
    find "$prefix/drive_c/users/$user" -iname 'perchlet*'
    exit 1
}
check_settings "$appdata/Perchlet.ini" Interval=1000 letter=C
rm -rf "$appdata"
echo "perchlet.exe under Wine in a folder $user cannot write: settings saved in %APPDATA%\\Perchlet"
