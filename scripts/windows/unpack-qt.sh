#!/usr/bin/env bash
# Unpacks the ready-built static Qt for 64-bit Windows to /opt/qt6-mingw64-static
# (the prefix its CMake files refer to), after checking the archive's SHA-256.
# Does nothing when that folder already holds the same archive.
#   PERCHLET_QT_MINGW_ARCHIVE  the archive; default ../shared/toolchains/
#                              qt-6.4.2-mingw64-static.tar.xz beside the source tree
#   PERCHLET_QT_MINGW_SHA256   its expected SHA-256 (default: the known archive's)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
archive=${PERCHLET_QT_MINGW_ARCHIVE:-$root/../shared/toolchains/qt-6.4.2-mingw64-static.tar.xz}
expected=${PERCHLET_QT_MINGW_SHA256:-92ce11992e5d4bc51f50ca4a9c5d1fb264b81d8053c4ef1c5d7050ce6196d10d}
prefix=/opt/qt6-mingw64-static
stamp=$prefix/.perchlet-archive-sha256

if [[ -f $stamp && "$(cat "$stamp")" == "$expected" && -x $prefix/bin/qt-cmake ]]; then
    exit 0
fi
if [[ ! -f $archive ]]; then
    echo "No Qt archive at $archive (set PERCHLET_QT_MINGW_ARCHIVE)." >&2
    exit 1
fi
actual=$(sha256sum "$archive" | cut -d' ' -f1)
if [[ "$actual" != "$expected" ]]; then
    echo "$archive has SHA-256 $actual, expected $expected; not unpacking it." >&2
    exit 1
fi

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Unpacking $archive to $prefix"
"${sudo[@]}" rm -rf "$prefix"
"${sudo[@]}" tar -C / -xf "$archive"
if [[ ! -x $prefix/bin/qt-cmake ]]; then
    echo "$archive did not give $prefix/bin/qt-cmake." >&2
    exit 1
fi
echo "$expected" | "${sudo[@]}" tee "$stamp" >/dev/null
