#!/usr/bin/env bash
# Starts a program under a fresh Xvfb screen with a compositor (so translucent
# windows show as they would on a desktop), waits a few seconds, saves a
# screenshot of the screen and stops everything it started.
#   scripts/screenshot.sh PROGRAM OUTPUT.png [SECONDS]
set -euo pipefail
program=$1
output=$2
seconds=${3:-4}

source "$(dirname "$0")/xvfb.sh"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    xvfb_stop
    wait 2>/dev/null || true
}
trap cleanup EXIT
xvfb_start 640x480x24
xsetroot -solid '#3a6ea5'
xcompmgr >/dev/null 2>&1 &
pids+=($!)
"$program" &
pids+=($!)
sleep "$seconds"
import -window root "$output"
echo "Screenshot saved to $output"
