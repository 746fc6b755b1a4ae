#!/usr/bin/env bash
# Installs the Debian packages Perchlet needs to build, test and run, if any
# are missing, and makes the locales the tests run the program under.
#   scripts/install-deps.sh [PACKAGE...]          Perchlet's packages and these
#   scripts/install-deps.sh --only PACKAGE...     just these
#   scripts/install-deps.sh --windows [PACKAGE...] Perchlet's packages, those of
#                                                 the Windows cross build and its
#                                                 tests under Wine, and these
# Runs apt-get through sudo when not root; says plainly what is missing when
# it cannot install.
set -euo pipefail

packages=(
    cmake g++ make ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb-shape0-dev
    # Qt's own texts in Japanese (the Windows build embeds them from here)
    qt6-translations-l10n
    libicu-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-ipafont-gothic
    xvfb xauth x11-utils x11-xserver-utils xcompmgr imagemagick xdotool
    python3 openssl ca-certificates desktop-file-utils locales
    # cpack -G DEB: dpkg-shlibdeps finds the libraries, file finds the programs
    dpkg-dev file
    # The program on the compositors of real desktops, headless: GNOME's
    # mutter, KDE's kwin_wayland, sway with XWayland, Qt's Wayland platform;
    # a screenshot on sway, closing through the window manager, the desktops'
    # D-Bus interfaces from Python, a window manager for plain X11
    mutter kwin-wayland sway i3-wm xwayland qt6-wayland dbus grim wmctrl python3-dbus openbox
)
# Only for the Windows cross build (scripts/windows/): the MinGW-w64 compiler,
# Ninja, Wine to run the tests, and the GoogleTest sources to build for Windows;
# rsvg-convert for the program's icon, a window manager and window tools for
# the test of perchlet.exe under Wine, NSIS for the installer.
windows_packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build
    wine wine64 fonts-wine
    googletest xz-utils
    librsvg2-bin openbox wmctrl nsis zip
)
if [[ "${1:-}" == "--windows" ]]; then
    shift
    packages+=("${windows_packages[@]}" "$@")
elif [[ "${1:-}" == "--only" ]]; then
    shift
    packages=("$@")
else
    packages+=("$@")
fi
# The test suite runs the program under these locales as well as C.UTF-8.
locales=(de_DE.UTF-8 ja_JP.UTF-8 en_US.UTF-8)

missing_packages() {
    local package status
    for package in "${packages[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || echo "$package"
    done
}

missing_locales() {
    [[ " ${packages[*]} " == *" locales "* ]] || return 0
    local available locale
    available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
    for locale in "${locales[@]}"; do
        local name
        name=$(echo "$locale" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
        grep -qx "$name" <<<"$available" || echo "$locale"
    done
}

mapfile -t missing < <(missing_packages)
mapfile -t missing_locale < <(missing_locales)
[[ ${#missing[@]} -eq 0 && ${#missing_locale[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    why=
    if ! command -v sudo >/dev/null; then
        why="not root, and sudo is not installed"
    elif ! sudo -n true 2>/dev/null && ! [[ -t 0 ]]; then
        why="not root, and sudo asks for a password that nobody can type here"
    fi
    if [[ -n $why ]]; then
        echo "Cannot install what Perchlet needs: $why." >&2
        [[ ${#missing[@]} -gt 0 ]] && echo "Missing Debian packages: ${missing[*]}" >&2
        [[ ${#missing_locale[@]} -gt 0 ]] && echo "Missing locales: ${missing_locale[*]}" >&2
        echo "Install them as root (apt-get install ${missing[*]}), then run this again." >&2
        exit 1
    fi
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    if ! "${sudo[@]}" apt-get update -qq || \
       ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        mapfile -t still < <(missing_packages)
        echo "Could not install these Debian packages: ${still[*]}" >&2
        exit 1
    fi
    mapfile -t still < <(missing_packages)
    if [[ ${#still[@]} -gt 0 ]]; then
        echo "Still missing after apt-get: ${still[*]}" >&2
        exit 1
    fi
fi

mapfile -t missing_locale < <(missing_locales)
if [[ ${#missing_locale[@]} -gt 0 ]]; then
    echo "Generating locales: ${missing_locale[*]}"
    for locale in "${missing_locale[@]}"; do
        "${sudo[@]}" sed -i -E "s/^# *(${locale//./\\.} UTF-8)/\\1/" /etc/locale.gen
        grep -qE "^${locale//./\\.} UTF-8" /etc/locale.gen ||
            echo "$locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen >/dev/null
fi
