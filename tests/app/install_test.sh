#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what lands
# there: the executable, a valid desktop entry and the icon, and the network
# module the program loads for the holiday download, where it looks for it.
#   install_test.sh BUILD_DIR HOLIDAY_DOWNLOAD_TESTS
set -euo pipefail
build=$1
download_tests=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/perchlet share/applications/perchlet.desktop \
            share/icons/hicolor/scalable/apps/perchlet.svg; do
    [[ -e "$prefix/$file" ]] || { echo "FAIL: $file not installed"; exit 1; }
done
[[ -x "$prefix/bin/perchlet" ]] || { echo "FAIL: bin/perchlet not executable"; exit 1; }
# The validator must have nothing to say: no error, no warning, no hint.
report=$(desktop-file-validate "$prefix/share/applications/perchlet.desktop" 2>&1) ||
    { echo "FAIL: desktop entry invalid"; echo "$report"; exit 1; }
[[ -z "$report" ]] || { echo "FAIL: desktop-file-validate reports:"; echo "$report"; exit 1; }
grep -qx 'Categories=Utility;Clock;' "$prefix/share/applications/perchlet.desktop" ||
    { echo "FAIL: desktop entry categories"; exit 1; }
grep -q '^Comment\[ja\]=' "$prefix/share/applications/perchlet.desktop"

# The program does not link Qt Network; its module does, and is found from the
# installed program's folder (the test program, put beside it, looks the same
# way, with no folder given in the environment).
module=$(cd "$prefix" && find . -name perchlet-fetch.so -printf '%P\n')
[[ $module == lib*/perchlet/perchlet-fetch.so ]] || { echo "FAIL: network module at '$module'"; exit 1; }
readelf -d "$prefix/bin/perchlet" | grep -q 'NEEDED.*libQt6Network' &&
    { echo "FAIL: bin/perchlet links Qt Network"; exit 1; }
readelf -d "$prefix/$module" | grep -q 'NEEDED.*libQt6Network' ||
    { echo "FAIL: $module does not link Qt Network"; exit 1; }
cp "$download_tests" "$prefix/bin/"
log=$(env -u PERCHLET_MODULE_DIR QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/$(basename "$download_tests")" theModuleIsFoundWhereTheProgramLooks 2>&1) ||
    { echo "FAIL: the installed program's folder does not lead to its module"; echo "$log"; exit 1; }
echo "installed: bin/perchlet, desktop entry (valid), icon, $module"
