#!/usr/bin/env bash
# Starts a program under a fresh Xvfb screen with a compositor (so translucent
# windows show as they would on a desktop), waits a few seconds, saves a
# screenshot of the screen and stops everything it started.
#   scripts/screenshot.sh PROGRAM OUTPUT.png [SECONDS]
set -euo pipefail
program=$1
output=$2
seconds=${3:-4}

# Xvfb picks a free display itself and reports it.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
display=:$(head -n 1 "$displayfile")
rm -f "$displayfile"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xsetroot -solid '#3a6ea5' 2>/dev/null && break; sleep 0.1; done
xcompmgr >/dev/null 2>&1 &
pids+=($!)
"$program" &
pids+=($!)
sleep "$seconds"
import -window root "$output"
echo "Screenshot saved to $output"
