#!/usr/bin/env bash
# Builds GoogleTest and GoogleMock for 64-bit Windows from Debian's sources in
# /usr/src/googletest, with the static Qt's MinGW toolchain file, and installs
# them to a cache folder (default /opt/googletest-mingw64). Does nothing when
# that folder already holds a build of the same sources.
#   PERCHLET_GTEST_MINGW_PREFIX  the cache folder
set -euo pipefail

prefix=${PERCHLET_GTEST_MINGW_PREFIX:-/opt/googletest-mingw64}
sources=/usr/src/googletest
toolchain=/opt/qt6-mingw64-static/share/mingw-w64-x86_64.cmake
stamp=$prefix/.perchlet-googletest-version

if [[ ! -f $sources/CMakeLists.txt ]]; then
    echo "No GoogleTest sources in $sources (Debian package googletest)." >&2
    exit 1
fi
if [[ ! -f $toolchain ]]; then
    echo "No toolchain file $toolchain; run scripts/windows/unpack-qt.sh first." >&2
    exit 1
fi
version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
if [[ -f $stamp && "$(cat "$stamp")" == "$version" && -f $prefix/lib/libgtest.a ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The toolchain file searches only the MinGW root; the install goes elsewhere.
cmake -S "$sources" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work" -j2
sudo=()
if [[ $(id -u) -ne 0 ]] && ! { mkdir -p "$prefix" 2>/dev/null && [[ -w $prefix ]]; }; then
    sudo=(sudo)
fi
"${sudo[@]}" cmake --install "$work" >/dev/null
echo "$version" | "${sudo[@]}" tee "$stamp" >/dev/null
echo "GoogleTest for Windows in $prefix"
