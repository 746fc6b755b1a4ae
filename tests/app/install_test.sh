#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what lands
# there: the executable, a valid desktop entry and the icon.
set -euo pipefail
build=$1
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
echo "installed: bin/perchlet, desktop entry (valid), icon"
