#!/usr/bin/python3
"""What the tests of the real program ask of a desktop that no command-line
tool of its own offers: pointer input through GNOME's (mutter's) remote desktop
interface, a script run by KDE's KWin, a pixel of KWin's screenshot, and the
place of a window in sway's layout tree.

  desktop_tools.py mutter-drag X Y DX DY   press at X,Y, move by DX,DY, release
  desktop_tools.py mutter-keys KEYSYM...    presses the keys (X keysyms, in hex)
                                            together, then lets them go
  desktop_tools.py kwin-script SCRIPT       runs the JavaScript in KWin
  desktop_tools.py kwin-pixel X Y           prints the screen's R G B A at X,Y
  desktop_tools.py sway-window PID|TITLE    reads `swaymsg -t get_tree` from stdin
                                            and prints X Y FLOATING STACKING SHELL of
                                            the process's (or the titled) window;
                                            STACKING is its index among the floating
                                            windows, bottom first, -1 when tiled;
                                            SHELL is xwayland or xdg_shell
"""
import json
import os
import sys
import tempfile
import time


def session_bus():
    import dbus
    return dbus, dbus.SessionBus()


def mutter_remote_session():
    """A started session of mutter's remote desktop, which drives its pointer and keys."""
    dbus, bus = session_bus()
    name = 'org.gnome.Mutter.RemoteDesktop'
    desktop = bus.get_object(name, '/org/gnome/Mutter/RemoteDesktop')
    path = desktop.CreateSession(dbus_interface=name)
    session = dbus.Interface(bus.get_object(name, path), name + '.Session')
    session.Start()
    return dbus, session


def mutter_drag(x, y, dx, dy):
    dbus, session = mutter_remote_session()
    move = session.NotifyPointerMotionRelative
    # The pointer is first pushed into the top-left corner, which tells where it is.
    move(-100000.0, -100000.0)
    move(float(x), float(y))
    time.sleep(0.2)
    left_button = 0x110
    session.NotifyPointerButton(left_button, True)
    time.sleep(0.3)
    steps = 10
    for _ in range(steps):
        move(dx / steps, dy / steps)
        time.sleep(0.05)
    time.sleep(0.3)
    session.NotifyPointerButton(left_button, False)
    time.sleep(0.3)
    session.Stop()


def mutter_keys(keysyms):
    dbus, session = mutter_remote_session()
    for keysym in keysyms:
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), True)
        time.sleep(0.05)
    for keysym in reversed(keysyms):
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), False)
        time.sleep(0.05)
    session.Stop()


def kwin_script(source):
    dbus, bus = session_bus()
    scripting = dbus.Interface(bus.get_object('org.kde.KWin', '/Scripting'),
                               'org.kde.kwin.Scripting')
    with tempfile.NamedTemporaryFile('w', suffix='.js', delete=False) as script:
        script.write(source)
    name = 'perchlet-test-%d' % os.getpid()
    try:
        scripting.loadScript(script.name, name, signature='ss')
        scripting.start()
        time.sleep(0.5)
        scripting.unloadScript(name)
    finally:
        os.unlink(script.name)


def kwin_pixel(x, y):
    dbus, bus = session_bus()
    shot = dbus.Interface(bus.get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'),
                          'org.kde.KWin.ScreenShot2')
    reading, writing = os.pipe()
    meta = shot.CaptureArea(x, y, 1, 1, {'native-resolution': True}, dbus.types.UnixFd(writing))
    os.close(writing)
    data = b''
    while True:
        chunk = os.read(reading, 65536)
        if not chunk:
            break
        data += chunk
    # QImage's 32-bit formats (ARGB32, premultiplied or not, RGB32) hold
    # B, G, R, A in memory on a little-endian machine.
    if int(meta['format']) not in (4, 5, 6) or len(data) < 4:
        sys.exit('unexpected screenshot: %s, %d bytes' % (dict(meta), len(data)))
    blue, green, red, alpha = data[0:4]
    print(red, green, blue, alpha)


def sway_window(which):
    tree = json.load(sys.stdin)

    def matches(node):
        if node.get('type') not in ('con', 'floating_con'):
            return False
        return node.get('pid') == int(which) if which.isdigit() else node.get('name') == which

    def walk(node, floating_siblings):
        if matches(node):
            rect, inner = node['rect'], node.get('window_rect', {})
            floating = node.get('type') == 'floating_con'
            stacking = -1
            if floating:
                stacking = [n.get('id') for n in floating_siblings].index(node.get('id'))
            print(rect['x'] + inner.get('x', 0), rect['y'] + inner.get('y', 0),
                  'floating' if floating else 'tiled', stacking, node.get('shell', '-'))
            return True
        for child in node.get('nodes', []):
            if walk(child, floating_siblings):
                return True
        for child in node.get('floating_nodes', []):
            if walk(child, node.get('floating_nodes', [])):
                return True
        return False

    if not walk(tree, []):
        sys.exit(1)


def main():
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == 'mutter-drag':
        mutter_drag(*map(int, arguments))
    elif command == 'mutter-keys':
        mutter_keys([int(keysym, 16) for keysym in arguments])
    elif command == 'kwin-script':
        kwin_script(arguments[0])
    elif command == 'kwin-pixel':
        kwin_pixel(*map(int, arguments))
    elif command == 'sway-window':
        sway_window(arguments[0])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
