#!/usr/bin/env bash
# Renders an SVG icon into a Windows .ico with the sizes Explorer and the
# taskbar use: make-icon.sh IN.svg OUT.ico (rsvg-convert and ImageMagick).
set -euo pipefail
svg=$1
ico=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 24 32 48 64 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
    pngs+=("$work/$size.png")
done
convert "${pngs[@]}" "$ico"
