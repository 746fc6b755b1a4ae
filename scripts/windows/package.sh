#!/usr/bin/env bash
# Packs the Windows build (scripts/windows/build.sh) for users:
#   Perchlet-<version>-setup.exe  the per-user installer (packaging/perchlet.nsi)
#   Perchlet-<version>-win64.zip  perchlet.exe and doc\ with the licence texts
#   package.sh [BUILD_DIR [OUT_DIR]]   (defaults build-windows and BUILD_DIR)
# Takes the files from the build's own install rules, so the packages carry
# exactly what `cmake --install` puts in place.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-${PERCHLET_WINDOWS_BUILD:-$root/build-windows}}")
out=${2:-$build}

if [[ ! -f $build/src/app/perchlet.exe ]]; then
    echo "No perchlet.exe in $build; run scripts/windows/build.sh first." >&2
    exit 1
fi
for tool in makensis zip; do
    command -v "$tool" >/dev/null || {
        echo "$tool is not installed (scripts/install-deps.sh --windows)." >&2
        exit 1
    }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "No project version in $build/CMakeCache.txt." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/install" >/dev/null
# The program's folder: perchlet.exe beside doc\.
mkdir -p "$work/stage"
cp "$work/install/bin/perchlet.exe" "$work/stage/"
cp -r "$work/install/doc" "$work/stage/doc"

mkdir -p "$out"
out=$(realpath "$out")
setup=$out/Perchlet-$version-setup.exe
archive=$out/Perchlet-$version-win64.zip

makensis -V2 -DVERSION="$version" -DSTAGE="$work/stage" \
    -DICON="$build/src/app/perchlet.ico" -DOUTFILE="$setup" "$root/packaging/perchlet.nsi"
# zip adds to an existing archive; no folder entries, no extra file attributes.
rm -f "$archive"
(cd "$work/stage" && zip -q -r -D -X "$archive" perchlet.exe doc)
echo "$setup"
echo "$archive"
