#!/usr/bin/env bash
# Builds the Windows program perchlet.exe and its tests into build-windows:
# installs what is missing, unpacks the static Qt for Windows, builds
# GoogleTest for Windows, then configures and builds; prints where
# perchlet.exe is and its size.
#   PERCHLET_QT_MINGW_ARCHIVE  the Qt archive (see unpack-qt.sh); without one
#                              and without an unpacked Qt, build-qt.sh builds it
#   PERCHLET_WINDOWS_BUILD     build folder (default build-windows)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PERCHLET_WINDOWS_BUILD:-$root/build-windows}
qt=/opt/qt6-mingw64-static

"$root/scripts/install-deps.sh" --windows
archive=${PERCHLET_QT_MINGW_ARCHIVE:-$root/../shared/toolchains/qt-6.4.2-mingw64-static.tar.xz}
if [[ -f $archive ]]; then
    "$root/scripts/windows/unpack-qt.sh"
elif [[ ! -x $qt/bin/qt-cmake ]]; then
    "$root/scripts/windows/build-qt.sh"
fi
"$root/scripts/windows/build-gtest.sh"

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPERCHLET_BENCH=OFF -DPERCHLET_TESTS=ON -DPERCHLET_WERROR=ON >/dev/null
cmake --build "$build" -j2

exe=$build/src/app/perchlet.exe
# One self-contained file: it may import system DLLs only, no MinGW runtime or Qt DLL.
if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: *(lib|Qt6)'; then
    echo "$exe needs a DLL beside it" >&2
    exit 1
fi
echo "$exe $(stat -c %s "$exe") bytes"
