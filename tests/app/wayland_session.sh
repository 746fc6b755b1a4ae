# Sourced by the tests of the real program on Wayland desktops: starts one
# headless compositor of a real desktop, with its XWayland, in a scratch
# folder holding a copy of the program, and stops all of it on exit.
#   start_desktop PROGRAM DESKTOP     DESKTOP: gnome (mutter), kde (kwin_wayland),
#                                     sway, wayland (sway without XWayland),
#                                     x11 (Xvfb with openbox and xcompmgr), or
#                                     i3 (Xvfb with i3 and xcompmgr)
# Exports WAYLAND_DISPLAY, and DISPLAY (with XAUTHORITY where needed) for its
# XWayland; for sway SWAYSOCK, for i3 I3SOCK. Every command waits a bounded time; a
# compositor that does not come up fails the test with its log.

compositor_pid=
compositor_log=

start_desktop() {
    work=$(mktemp -d)
    chmod 755 "$work"
    trap end_desktop EXIT
    # A test stopped from outside (CTest's time-out) cleans up all the same.
    trap 'exit 143' TERM INT HUP
    cp "$1" "$work/perchlet"
    unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY SWAYSOCK I3SOCK XAUTHORITY
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    compositor_log=$work/compositor.log
    locks_before=$(echo /tmp/.X*-lock)
    case $2 in
    gnome) start_mutter ;;
    kde) start_kwin ;;
    sway) start_sway enable ;;
    wayland) start_sway disable ;;
    x11) start_x11 openbox ;;
    i3) start_x11 i3 ;;
    *) echo "FAIL: unknown desktop $2"; exit 1 ;;
    esac
}

end_desktop() {
    local status=$?
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    if [[ -n $compositor_pid ]]; then
        # The compositor leads a process group of its own: its XWayland and
        # its D-Bus go with it.
        kill -TERM -- "-$compositor_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 -- "-$compositor_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
    fi
    [[ -n ${XVFB_PID:-} ]] && xvfb_stop
    if [[ $status -ne 0 ]]; then
        [[ -s "$work/program.log" ]] && { echo "The program printed:"; sed 's/^/    /' "$work/program.log"; }
        [[ -s "$compositor_log" ]] && { echo "The compositor printed:"; tail -n 30 "$compositor_log" | sed 's/^/    /'; }
    fi
    # An X server killed on the way leaves its lock and socket behind (mutter
    # runs a second one for its own services).
    local lock number holder
    for lock in /tmp/.X*-lock; do
        [[ $lock =~ ^/tmp/\.X([0-9]+)-lock$ ]] || continue
        number=${BASH_REMATCH[1]}
        [[ " ${locks_before:-} " == *" $lock "* ]] && continue
        holder=$(tr -d ' ' <"$lock" 2>/dev/null)
        if [[ -n $holder ]] && ! kill -0 "$holder" 2>/dev/null; then
            rm -f "$lock" "/tmp/.X11-unix/X$number"
        fi
    done
    rm -rf "$work"
}

# Waits up to SECONDS for COMMAND to succeed; fails early when the compositor ended.
#   wait_until SECONDS COMMAND...
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" && return 0
        kill -0 "$compositor_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

compositor_failed() {
    echo "FAIL: $1 did not start"
    exit 1
}

# XWayland puts its socket in /tmp/.X11-unix, which mutter wants world-writable
# with the sticky bit, as it is on a desktop; a bare Xvfb may have left it
# without them.
prepare_x11_socket_folder() {
    mkdir -p /tmp/.X11-unix
    if [[ $(stat -c %a /tmp/.X11-unix) != 1777 && $(id -u) -eq 0 ]]; then
        chmod 1777 /tmp/.X11-unix
    fi
}

x_display_answers() {
    xdpyinfo >/dev/null 2>&1
}

start_mutter() {
    prepare_x11_socket_folder
    setsid dbus-run-session -- sh -c "echo \$DBUS_SESSION_BUS_ADDRESS >$XDG_RUNTIME_DIR/bus; exec mutter --headless --wayland --virtual-monitor 1280x800 \
        --wayland-display=perchlet-wayland" >"$compositor_log" 2>&1 &
    compositor_pid=$!
    export WAYLAND_DISPLAY=perchlet-wayland
    local display
    find_display() {
        display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$compositor_log" 2>/dev/null)
        [[ -n $display ]] && compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null
    }
    wait_until 30 find_display || compositor_failed mutter
    export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(cat "$XDG_RUNTIME_DIR/bus")
    XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
    export XAUTHORITY
    wait_until 30 x_display_answers || compositor_failed "mutter's XWayland"
}

start_kwin() {
    # The installed kwin_wayland carries a file capability that a container's
    # bounding set may lack; a plain copy runs without it.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    # kwin starts the given program once its XWayland is up, with the
    # session's variables: they tell the X display.
    KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 setsid dbus-run-session -- "$work/kwin_wayland" --virtual --xwayland --no-lockscreen \
        --no-global-shortcuts --width 1280 --height 800 --socket perchlet-wayland \
        "sh -c 'env >$work/kwin.env; exec sleep 100000'" >"$compositor_log" 2>&1 &
    compositor_pid=$!
    export WAYLAND_DISPLAY=perchlet-wayland
    wait_until 30 grep -qs '^DISPLAY=' "$work/kwin.env" || compositor_failed kwin_wayland
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/kwin.env")
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' "$work/kwin.env")
    export DISPLAY DBUS_SESSION_BUS_ADDRESS
    local authority
    authority=$(sed -n 's/^XAUTHORITY=//p' "$work/kwin.env")
    [[ -n $authority ]] && export XAUTHORITY=$authority
    wait_until 30 x_display_answers || compositor_failed "kwin's XWayland"
}

# sway refuses to run as root: it runs as nobody, and lets this user onto its
# XWayland.
swaymsg_quiet() { swaymsg -t get_version >/dev/null 2>&1; }

# sway's buffers are shared memory in /dev/shm, which is world-writable with
# the sticky bit on a desktop; a bare root (a chroot that binds /dev without
# its submounts) may leave it to root alone, and sway, run as nobody, then
# cannot draw.
prepare_shared_memory_folder() {
    if [[ $(stat -c %a /dev/shm) != 1777 ]]; then
        if [[ $(id -u) -eq 0 ]]; then
            chmod 1777 /dev/shm
        else
            echo "FAIL: /dev/shm is mode $(stat -c %a /dev/shm), not 1777: sway cannot make its buffers"
            exit 1
        fi
    fi
}

start_sway() {
    local xwayland=$1 user=65534
    prepare_x11_socket_folder
    prepare_shared_memory_folder
    local runtime=$work/sway-runtime
    mkdir -m 700 "$runtime"
    mkdir -m 777 "$work/shared"
    chown "$user" "$runtime"
    cat >"$work/sway.config" <<CONFIG
xwayland $xwayland
output HEADLESS-1 resolution 1280x800 position 0 0
exec sh -c 'echo "\$DISPLAY" >$work/shared/display.new; xhost +si:localuser:$(id -un) >/dev/null 2>&1; mv $work/shared/display.new $work/shared/display'
CONFIG
    chmod 644 "$work/sway.config"
    XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        HOME=$work/shared setsid setpriv --reuid=$user --regid=$user --clear-groups \
        sway -c "$work/sway.config" >"$compositor_log" 2>&1 &
    compositor_pid=$!
    find_sway() {
        SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1)
        [[ -n $SWAYSOCK && -S $runtime/wayland-1 ]]
    }
    wait_until 30 find_sway || compositor_failed sway
    export SWAYSOCK WAYLAND_DISPLAY=$runtime/wayland-1
    wait_until 30 swaymsg_quiet || compositor_failed "sway's IPC"
    if [[ $xwayland == enable ]]; then
        wait_until 30 test -s "$work/shared/display" || compositor_failed "sway's XWayland"
        DISPLAY=$(cat "$work/shared/display")
        export DISPLAY
        wait_until 30 x_display_answers || compositor_failed "sway's XWayland"
    fi
}

# A plain X server with a window manager (openbox or i3) and a compositing
# manager.
start_x11() {
    source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
    xvfb_start 1280x800x24 || compositor_failed Xvfb
    local manager=openbox
    if [[ $1 == i3 ]]; then
        printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$work/i3.config"
        manager="i3 -c $work/i3.config"
    fi
    setsid sh -c "$manager & xcompmgr & wait" >"$compositor_log" 2>&1 &
    compositor_pid=$!
    managed() {
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            xprop -root _NET_CLIENT_LIST_STACKING >/dev/null 2>&1
    }
    wait_until 30 managed || compositor_failed "$1"
    if [[ $1 == i3 ]]; then
        # What i3 gives the programs it starts.
        I3SOCK=$(i3 --get-socketpath)
        export I3SOCK
        wait_until 30 i3_answers || compositor_failed "i3's IPC"
    fi
}

i3_answers() { i3-msg -t get_version >/dev/null 2>&1; }
