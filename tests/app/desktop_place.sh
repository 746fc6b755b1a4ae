#!/usr/bin/env bash
# The real program on a real desktop's compositor, headless: GNOME (mutter),
# KDE (kwin_wayland) and sway with their XWayland, Wayland without XWayland
# (sway), and X11 with a window manager and xcompmgr on Xvfb: openbox, and
# i3, which places the widget over its IPC as sway does. With no platform chosen it runs on X11 where XWayland is
# there; it appears at its stored place, a move by the desktop is what the
# next close saves and where the next start appears; stay on top, the taskbar
# entry and the translucent corners are measured where the desktop offers
# them. Natively on Wayland a close keeps the stored place.
#   desktop_place.sh PROGRAM DESKTOP      DESKTOP: gnome, kde, sway, wayland, x11, i3
# Each measurement is printed as "measured: ...".
set -euo pipefail
program=$1
desktop=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/wayland_session.sh"
start_desktop "$program" "$desktop"

tools() { /usr/bin/python3 "$here/desktop_tools.py" "$@"; }
xprop() { LC_ALL=C.UTF-8 command xprop "$@"; }
fail() {
    echo "FAIL ($desktop): $*" >&2
    exit 1
}
measured() { echo "measured ($desktop): $*"; }

# A plate of one colour, so that a screenshot tells plate from desktop.
plate='[Back]\nColor1=FF3080C0\nColor2=FF3080C0\n'
plate_rgb='48 128 192'

# Starts the program on the settings file (a text with \n escapes); further
# arguments are put before the program (env -u ..., VARIABLE=value).
launch() {
    printf '%b' "$1" >"$work/Perchlet.ini"
    shift
    (cd "$work" && exec env "$@" ./perchlet >"$work/program.log" 2>&1) &
    pid=$!
}

# The id of the widget's X11 window once the window manager manages it and it
# is viewable (right after mapping, X tells the place asked for, not the one
# given).
x11_widget() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
        xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q " = $pid\$" || continue
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q '= "Perchlet"$' || continue
        LC_ALL=C xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        echo "$id"
        return 0
    done
    return 1
}

# Where the widget's top-left corner stands, as the desktop tells it:
# "X Y" from X11 on GNOME and KDE, "X Y floating|tiled STACKING" from sway.
where_is() {
    case $desktop in
    gnome | kde | x11 | i3)
        local id
        id=$(x11_widget) || return 1
        LC_ALL=C xwininfo -id "$id" |
            awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
        ;;
    sway | wayland)
        swaymsg -t get_tree 2>/dev/null | tools sway-window "$pid"
        ;;
    esac
}

near() { # near "X Y ..." X Y: within one pixel
    local -a at=($1)
    ((${#at[@]} >= 2)) || return 1
    ((at[0] - $2 <= 1 && $2 - at[0] <= 1 && at[1] - $3 <= 1 && $3 - at[1] <= 1))
}

# Waits until the widget stands at X,Y (within one pixel), ten seconds at most,
# and is still there half a second later: what a window first reports may be
# the place it asked for, before the window manager placed it.
wait_at() {
    local at=
    for _ in $(seq 100); do
        at=$(where_is 2>/dev/null) || at=
        if near "$at" "$1" "$2"; then
            sleep 0.5
            at=$(where_is 2>/dev/null) || at=
            near "$at" "$1" "$2" && { echo "$at"; return 0; }
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended; it stood at '$at'"
        sleep 0.1
    done
    fail "the widget stands at '${at:-nowhere}', not at $1,$2"
}

# Waits until the desktop shows the widget somewhere and has stopped moving
# it (sway draws the title bar of a tiled window a moment later), and prints
# where.
wait_shown() {
    local at last= same=0
    for _ in $(seq 50); do
        at=$(where_is 2>/dev/null) || at=
        if [[ -n $at && $at == "$last" ]]; then
            ((++same >= 3)) && { echo "$at"; return 0; }
        else
            same=0
        fi
        last=$at
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its widget showed"
        sleep 0.2
    done
    fail "no widget showed, or it did not come to rest: '$last'"
}

# Moves the widget by DX,DY: on GNOME a pointer drag through mutter's own
# input, on X11 (openbox, i3) one through the X server's. KWin and sway, whose pointer cannot be driven from outside without a
# device, move the window themselves: by a KWin script, by a sway command.
move_by() {
    local x=$1 y=$2 dx=$3 dy=$4
    case $desktop in
    gnome) tools mutter-drag $((x + 50)) $((y + 50)) "$dx" "$dy" ;;
    x11 | i3)
        # The window manager takes the pointer over once the press started a move.
        xdotool mousemove $((x + 50)) $((y + 50)) mousedown 1
        sleep 0.3
        xdotool mousemove $((x + 50 + dx / 2)) $((y + 50 + dy / 2))
        sleep 0.2
        xdotool mousemove $((x + 50 + dx)) $((y + 50 + dy))
        sleep 0.3
        xdotool mouseup 1
        ;;
    kde)
        tools kwin-script "workspace.clientList().forEach(function (c) {
            if (c.pid == $pid && c.caption == 'Perchlet') {
                var g = c.frameGeometry;
                c.frameGeometry = {x: g.x + $dx, y: g.y + $dy, width: g.width, height: g.height};
            }
        });"
        ;;
    sway | wayland)
        swaymsg -q "[pid=$pid] move absolute position $((x + dx)) $((y + dy))"
        ;;
    esac
}

# Asks the desktop to close the widget, as its close button or shortcut
# would, and waits for the program to end well.
close_widget() {
    case $desktop in
    gnome | kde | x11 | i3) wmctrl -i -c "$(x11_widget)" ;;
    sway | wayland) swaymsg -q "[pid=$pid] kill" ;;
    esac
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end on the desktop's close"
    local status=0
    wait "$pid" || status=$?
    pid=
    ((status == 0)) || fail "the program ended with exit code $status"
}

stored() { sed -n "s/^$1=//p" "$work/Perchlet.ini" | tr -d '\r'; }

expect_stored() { # expect_stored TOP LEFT
    [[ $(stored Top),$(stored Left) == "$1,$2" ]] ||
        fail "Top=$(stored Top) Left=$(stored Left) saved, expected Top=$1 Left=$2"
}

# R G B of the screen at X,Y where the compositor offers screenshots.
pixel() {
    case $desktop in
    kde) tools kwin-pixel "$1" "$2" | cut -d' ' -f1-3 ;;
    x11 | i3)
        # xcompmgr paints the composited screen onto the root window.
        import -window root -crop "1x1+$1+$2" -depth 8 txt:- |
            sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
        ;;
    sway | wayland)
        grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tu1 | xargs
        ;;
    esac
}

# The plate, at its default opacity of one half, shows the desktop through
# it, and the transparent corner of the window shows the desktop unchanged
# (desktop_rgb, read before the program started).
check_translucent_corner() {
    local x=$1 y=$2 corner_rgb plate_seen
    corner_rgb=$(pixel "$x" "$y")
    plate_seen=$(pixel $((x + 100)) $((y + 100)))
    local -a d=($desktop_rgb) p=($plate_rgb) seen=($plate_seen)
    local channel blend
    for channel in 0 1 2; do
        blend=$(((d[channel] + p[channel]) / 2))
        ((seen[channel] - blend <= 3 && blend - seen[channel] <= 3)) ||
            fail "the half-opaque plate shows $plate_seen over the desktop's $desktop_rgb"
    done
    [[ $corner_rgb == "$desktop_rgb" ]] ||
        fail "the window's corner shows $corner_rgb, the desktop $desktop_rgb"
    measured "translucency: corner $corner_rgb = desktop $desktop_rgb; half-opaque plate $plate_seen"
}

desktop_rgb=$(pixel 1279 0)

case $desktop in
gnome | kde | sway | x11 | i3)
    # X11 through XWayland by default, at the stored place. On plain X11 a
    # sway socket left over from another session changes nothing.
    stale=()
    [[ $desktop == x11 ]] && stale=("SWAYSOCK=$work/gone.sock")
    launch "[Form]\nTop=300\nLeft=400\nWidth=222\nHeight=294\n$plate" -u QT_QPA_PLATFORM "${stale[@]}"
    at=$(wait_at 400 300)
    x11_widget >/dev/null || fail "the widget is no X11 window: $at"
    measured "runs on X11; stored 400,300, appears at $at"
    # The desktop moves it; the close saves the new place.
    move_by 400 300 100 50
    at=$(wait_at 500 350)
    close_widget
    expect_stored 350 500
    measured "moved to $at; the close saved Top=350 Left=500"

    # Started again: the same place. With stay on top and without a taskbar
    # entry this time.
    sed -i 's/^TopLevel=.*/TopLevel=1/; s/^TaskBar=.*/TaskBar=0/' "$work/Perchlet.ini"
    launch "$(cat "$work/Perchlet.ini")"
    at=$(wait_at 500 350)
    measured "started again at $at"
    widget_id=$(x11_widget)

    # Another window put over it and raised: the widget stays above it where
    # the desktop lets it.
    xmessage -title cover -geometry 300x300+450+300 cover >/dev/null 2>&1 &
    cover=$!
    cover_id=
    for _ in $(seq 100); do
        cover_id=$(xdotool search --onlyvisible --name '^cover$' 2>/dev/null | head -n 1) && [[ -n $cover_id ]] && break
        sleep 0.1
    done
    [[ -n $cover_id ]] || fail "no cover window"
    case $desktop in
    gnome | kde | x11)
        xdotool windowactivate "$cover_id" 2>/dev/null || true
        sleep 1
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n')
        widget_level=$(grep -nx "$((widget_id))" <<<"$stacking" | cut -d: -f1)
        cover_level=$(grep -nx "$cover_id" <<<"$stacking" | cut -d: -f1)
        ((widget_level > cover_level)) || fail "the raised window covers the widget that should stay on top"
        measured "stay on top: the widget stays above a raised window"
        state=$(xprop -id "$widget_id" _NET_WM_STATE)
        [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "no skip-taskbar state: $state"
        measured "taskbar entry: hidden ($state)"
        ;;
    i3)
        i3-msg -q '[title="^cover$"] floating enable, move absolute position 450 300, focus'
        sleep 1
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n')
        widget_level=$(grep -nx "$((widget_id))" <<<"$stacking" | cut -d: -f1)
        cover_level=$(grep -nx "$cover_id" <<<"$stacking" | cut -d: -f1)
        # i3 has no stay-on-top: the focused floating window goes above.
        ((widget_level < cover_level)) ||
            fail "the widget stayed on top on i3; the desktop table says it cannot"
        measured "stay on top: not kept, the raised floating window covers the widget (i3 has no such state)"
        measured "taskbar entry: i3 has no taskbar"
        ;;
    sway)
        swaymsg -q '[title="^cover$"] floating enable, move absolute position 450 300, focus'
        sleep 1
        cover_stacking=$(swaymsg -t get_tree | tools sway-window cover | cut -d' ' -f4)
        widget_stacking=$(where_is | cut -d' ' -f4)
        # sway has no stay-on-top: the focused floating window goes above.
        ((widget_stacking < cover_stacking)) ||
            fail "the widget stayed on top on sway; the desktop table says it cannot"
        measured "stay on top: not kept, the raised floating window covers the widget (sway has no such state)"
        measured "taskbar entry: sway has no taskbar"
        ;;
    esac
    kill "$cover" 2>/dev/null || true
    wait "$cover" 2>/dev/null || true
    for _ in $(seq 50); do xdotool search --name '^cover$' >/dev/null 2>&1 || break; sleep 0.1; done

    case $desktop in
    kde | sway | x11 | i3) check_translucent_corner 500 350 ;;
    gnome)
        # mutter alone offers no screenshot; its XWayland windows are always
        # composited, with alpha where the window has it.
        depth=$(LC_ALL=C xwininfo -id "$widget_id" | awk '/Depth:/ {print $2}')
        ((depth == 32)) || fail "the widget's window has depth $depth, no alpha"
        measured "translucency: 32-bit window with alpha, composited by mutter (no screenshot without GNOME Shell)"
        ;;
    esac
    close_widget

    if [[ $desktop == gnome || $desktop == kde ]]; then
        # The user's own choice of native Wayland stands. The compositor
        # places the window there, and the close keeps the stored place.
        launch "[Form]\nTop=300\nLeft=400\nWidth=222\nHeight=294\n" QT_QPA_PLATFORM=wayland
        # Asked to close as a user would (Alt+F4 on GNOME, KWin's own close
        # on KDE), again each second until the window is there to close.
        for _ in $(seq 10); do
            sleep 1
            x11_widget >/dev/null && fail "QT_QPA_PLATFORM=wayland gave an X11 window"
            if [[ $desktop == gnome ]]; then
                tools mutter-keys ffe9 ffc1 # Alt_L F4
            else
                tools kwin-script "workspace.clientList().forEach(function (c) {
                    if (c.pid == $pid && c.caption == 'Perchlet') c.closeWindow();
                });"
            fi
            kill -0 "$pid" 2>/dev/null || break
        done
        kill -0 "$pid" 2>/dev/null && fail "the native Wayland widget did not close"
        status=0
        wait "$pid" || status=$?
        pid=
        ((status == 0)) || fail "the program ended with exit code $status"
        expect_stored 300 400
        measured "QT_QPA_PLATFORM=wayland: native window; the close kept Top=300 Left=400"
    fi

    if [[ $desktop == sway ]]; then
        # The user's own choice of native Wayland stands; sway places it.
        launch "[Form]\nTop=300\nLeft=400\nWidth=222\nHeight=294\n" QT_QPA_PLATFORM=wayland
        at=$(wait_at 400 300)
        [[ $at == *xdg_shell ]] || fail "QT_QPA_PLATFORM=wayland gave no native Wayland window: $at"
        move_by 400 300 100 50
        at=$(wait_at 500 350)
        close_widget
        expect_stored 350 500
        measured "QT_QPA_PLATFORM=wayland: native window at 400,300, moved to $at; the close saved Top=350 Left=500"
    fi
    ;;
wayland)
    # Natively on Wayland, on a desktop that does not place windows on request
    # (sway's IPC hidden from the program): the close keeps the stored place.
    launch "[Form]\nTop=300\nLeft=400\nWidth=222\nHeight=294\n$plate" -u SWAYSOCK -u QT_QPA_PLATFORM
    at=$(wait_shown)
    measured "native Wayland: stored 400,300, the compositor shows it at $at"
    read -r x y _ <<<"$at"
    check_translucent_corner "$x" "$y"
    close_widget
    expect_stored 300 400
    # Everything else is saved as usual: the size the window has, the options.
    [[ $(stored Width) -gt 0 && $(stored Opacity) == 0.5 && $(stored TaskBar) == 1 ]] ||
        fail "the other settings were not saved: $(tr '\r\n' '  ' <"$work/Perchlet.ini")"
    measured "native Wayland: the close kept Top=300 Left=400"

    # Natively on Wayland under sway, which places it over its IPC.
    launch "[Form]\nTop=300\nLeft=400\nWidth=222\nHeight=294\n$plate"
    at=$(wait_at 400 300)
    measured "native Wayland on sway: appears at $at"
    move_by 400 300 100 50
    at=$(wait_at 500 350)
    close_widget
    expect_stored 350 500
    measured "native Wayland on sway: moved to $at; the close saved Top=350 Left=500"
    launch "$(cat "$work/Perchlet.ini")"
    at=$(wait_at 500 350)
    measured "native Wayland on sway: started again at $at"
    close_widget
    ;;
esac
echo "PASS ($desktop)"
