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
desktop-file-validate "$prefix/share/applications/perchlet.desktop"
grep -q '^Categories=Utility;Clock;System;Monitor;$' "$prefix/share/applications/perchlet.desktop"
grep -q '^Comment\[ja\]=' "$prefix/share/applications/perchlet.desktop"
echo "installed: bin/perchlet, desktop entry (valid), icon"
