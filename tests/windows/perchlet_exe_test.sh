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
source "$(dirname "$0")/wine_session.sh"
installed=
cleanup_test() {
    [[ -n $installed ]] && chmod -R u+w "$installed" 2>/dev/null || true
}

start_wine_session
cp "$exe" "$work/perchlet.exe"
# A blue plate, yellow text without shadow, fully opaque, at (120, 90).
printf '%s\r\n' '[Form]' 'Top=90' 'Left=120' 'Width=200' 'Height=240' 'Opacity=1' \
    '[Back]' 'Color1=FF3060C0' 'Color2=FF3060C0' '[Font]' 'Color=FFFFFF00' 'White=0' \
    '[Effect]' 'Shadow=0' >"$work/Perchlet.ini"

start_program "$work"
wait_for_window
[[ $X == 120 && $Y == 90 && $WIDTH == 200 && $HEIGHT == 240 ]] || {
    echo "FAIL: window at ${X},${Y} ${WIDTH}x${HEIGHT}, expected 120,90 200x240"
    exit 1
}

# The first paint may follow the mapping a little later; the clock line
# changes every second, so the face is taken again until it holds both.
plate=0
text=0
for _ in $(seq 1 30); do
    sleep 0.5
    take_shot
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
start_program "$installed" "${as_user[@]}"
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
