#!/bin/sh
# Runs the sampler beside a /proc/stat reference while stress-ng holds one
# processor at half load, until 30 steady ticks (no process started or ended)
# have been seen, and prints the mean absolute difference in percentage points.
# Usage: accuracy.sh [path of cpu_accuracy]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/cpu/cpu_accuracy}
if [ ! -x "$program" ]; then
    echo "cpu_accuracy not found at $program; build the target cpu_accuracy first" >&2
    exit 1
fi

if ! command -v stress-ng >/dev/null 2>&1; then
    apt-get install -y stress-ng || { apt-get update && apt-get install -y stress-ng; }
fi

stress-ng --cpu 1 --cpu-load 50 --timeout 400s --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT INT TERM

sleep 3 # let the load settle
"$program" 30 2 300
