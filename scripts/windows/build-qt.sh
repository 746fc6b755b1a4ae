#!/usr/bin/env bash
# Builds Qt 6 base static for 64-bit Windows from Debian's qt6-base source
# package into /opt/qt6-mingw64-static, with the configure line below, which
# it records in that folder (configure-line.txt). About 20 minutes on two cores.
# Adds a deb-src entry for the machine's own mirror when there is none.
#   PERCHLET_QT_BUILD_DIR  the work folder (default /tmp/perchlet-qt-build)
set -euo pipefail

prefix=/opt/qt6-mingw64-static
work=${PERCHLET_QT_BUILD_DIR:-/tmp/perchlet-qt-build}
root=$(cd "$(dirname "$0")/../.." && pwd)
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

"$root/scripts/install-deps.sh" --windows dpkg-dev

# Source packages need a deb-src line; one for the first Debian mirror in use.
apt_sources() { cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null || true; }
if ! apt_sources | grep -qE '^(deb-src|Types:.*deb-src)'; then
    # The main Debian archive: a URI ending in /debian (not -security).
    mirror=$(apt_sources | grep -oE 'https?://[^ ]+/debian/?( |$)' | tr -d ' ' | head -n 1 || true)
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    [[ -n $mirror && -n $suite ]] || { echo "No Debian mirror found in the apt sources." >&2; exit 1; }
    # The same keyring as the binary entry, or apt refuses the pair.
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    {
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$mirror" "$suite"
        [[ -f $keyring ]] && printf 'Signed-By: %s\n' "$keyring"
    } | "${sudo[@]}" tee /etc/apt/sources.list.d/perchlet-deb-src.sources
    "${sudo[@]}" apt-get update
fi

mkdir -p "$work"
cd "$work"
if ! compgen -G 'qtbase-everywhere-src-*/configure' >/dev/null && ! compgen -G 'qt6-base-*/configure' >/dev/null; then
    apt-get source qt6-base
fi
source_dir=$(find "$work" -maxdepth 1 -type d \( -name 'qt6-base-*' -o -name 'qtbase-everywhere-src-*' \) | head -n 1)
[[ -x $source_dir/configure ]] || { echo "No Qt sources in $work." >&2; exit 1; }

# The toolchain file Qt and the projects built with it use.
toolchain=$prefix/share/mingw-w64-x86_64.cmake
"${sudo[@]}" mkdir -p "$prefix/share"
"${sudo[@]}" tee "$toolchain" >/dev/null <<'TOOLCHAIN'
# CMake toolchain: Debian mingw-w64 (posix threads) -> 64-bit Windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR           /usr/bin/${TOOLCHAIN_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${TOOLCHAIN_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Run target programs (tests, generators) through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
TOOLCHAIN

configure_line=(
    -prefix "$prefix" -xplatform win32-g++ -qt-host-path /usr
    -static -static-runtime -release -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-glib -no-pkg-config -no-zstd
    -no-feature-brotli -no-feature-gssapi -no-feature-sql -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan
    -no-feature-direct2d1_1 -no-feature-tabletevent -no-feature-androiddeployqt -no-feature-dtls
    -schannel -no-openssl
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
build=$work/build
rm -rf "$build"
mkdir -p "$build"
cd "$build"
"$source_dir/configure" "${configure_line[@]}"
cmake --build . -j2
"${sudo[@]}" cmake --install .
echo "configure ${configure_line[*]}" | "${sudo[@]}" tee "$prefix/configure-line.txt" >/dev/null
echo "Qt for Windows in $prefix"
