#!/usr/bin/env bash
# Cross-builds the Windows system-services tests (tests/windows) into a static
# windows_platform_tests.exe and runs it under Wine, against the real Win32
# layer that Wine provides. Extra arguments go to the test program
# (--gtest_filter=...). Wine takes the ANSI code page and the user locale from
# LANG: LANG=ja_JP.UTF-8 runs them with code page 932 and Japanese names.
#   PERCHLET_WINDOWS_TEST_BUILD  build folder (default build-windows-tests)
#   WINEPREFIX                   Wine prefix (default a cache folder, made once)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PERCHLET_WINDOWS_TEST_BUILD:-$root/build-windows-tests}
toolchain=/opt/qt6-mingw64-static/share/mingw-w64-x86_64.cmake

"$root/scripts/windows/unpack-qt.sh"
"$root/scripts/windows/build-gtest.sh"

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root/tests/windows" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DPERCHLET_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j2
exe=$build/windows_platform_tests.exe

# Linked statically: no MinGW runtime DLL may be needed beside it.
if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: *(libstdc\+\+|libgcc|libwinpthread)'; then
    echo "$exe needs a MinGW runtime DLL" >&2
    exit 1
fi

source "$root/scripts/windows/wine-env.sh"
"$wine" "$exe" "$@"
