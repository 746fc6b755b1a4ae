#!/usr/bin/env bash
# Where the running widget's CPU time and memory go, for the whole process
# under one Xvfb screen, after its start-up:
#
#   bench/profile.sh [--seconds N] [--build-dir DIR]
#
# - CPU: `perf record` samples the process on the cpu-clock software event
#   (no hardware counters needed, so it works in virtual machines), kernel
#   and user space alike, and prints the share of each library and of the
#   kernel paths the samples fall in;
# - wake-ups: the voluntary context switches of all threads over that span;
# - system calls: `strace -c -f` over a span as long;
# - memory: the resident size of each mapping (/proc/PID/smaps) of Perchlet
#   beside the bare Qt panel's (bench/bareqt), the largest first.
#
# Needs perf, strace and root (or kernel.perf_event_paranoid <= 1).
# Defaults: 40 s per measurement.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=40
build_dir=$repo/build
while [[ $# -gt 0 ]]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
for tool in perf strace; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
perchlet=$build_dir/src/app/perchlet
bare_qt=$build_dir/bench/bareqt/bare_qt
for program in "$perchlet" "$bare_qt"; do
    [[ -x $program ]] || { echo "$program is missing: build first" >&2; exit 1; }
done

source "$repo/scripts/xvfb.sh"
work=$(mktemp -d)
pid=
finish() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    xvfb_stop
    rm -rf "$work"
}
trap finish EXIT
xvfb_start 1280x800x24 >/dev/null
export QT_QPA_PLATFORM=xcb

# Starts a copy of a program in a folder of its own (no settings file) and
# waits out its start-up; sets $pid.
start() {
    local folder
    folder=$(mktemp -d "$work/run.XXXXXX")
    cp "$1" "$folder/"
    (cd "$folder" && exec "./$(basename "$1")") >/dev/null 2>&1 &
    pid=$!
    sleep 6
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
switches() {
    local total=0 file count
    for file in /proc/"$pid"/task/*/status; do
        count=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$file")
        total=$((total + count))
    done
    echo "$total"
}

echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
start "$perchlet"
echo
echo "== CPU samples of Perchlet over $seconds s (cpu-clock, 10 kHz): by library"
before=$(switches)
perf record -q -e cpu-clock -F 10000 -g -p "$pid" -o "$work/perf.data" -- sleep "$seconds" \
    >/dev/null 2>&1
after=$(switches)
perf report -i "$work/perf.data" --no-children --show-nr-samples --sort dso -g none 2>/dev/null |
    grep -vE '^(#|$)' >"$work/by-library.txt"
head -n 14 "$work/by-library.txt"
samples=$(awk '{sum += $2} END {print sum + 0}' "$work/by-library.txt")
echo "   $samples samples of 0.1 ms: $((samples / 10)) ms of CPU in $seconds s," \
    "$((samples * 6 / seconds)) ms per minute"
echo "   voluntary context switches of all threads: $((after - before)) in $seconds s"
echo
echo "== Kernel paths (share of all samples, calls included)"
perf report -i "$work/perf.data" --children --sort sym -g none 2>/dev/null |
    grep -E '\] (__x64_sys_[a-z0-9_]+|proc_pid_readdir|do_task_stat|schedule)$' | head -n 12

echo
echo "== System calls of Perchlet over $seconds s"
timeout "$seconds" strace -c -f -p "$pid" -o "$work/strace.txt" >/dev/null 2>&1 || true
sed -n '1,20p' "$work/strace.txt"

echo
echo "== Resident memory by mapping, KiB (Perchlet, then the bare Qt panel)"
rss_by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6)}
         /^Rss:/ {rss[name] += $2}
         END {for (n in rss) if (rss[n] >= 200) printf "%8d  %s\n", rss[n], n}' \
        "/proc/$pid/smaps" | sort -rn | head -n 16
    grep -E '^(VmHWM|RssAnon|RssFile)' "/proc/$pid/status"
}
rss_by_mapping
stop
start "$bare_qt"
echo "-- bare Qt panel"
rss_by_mapping
stop
echo
echo "Load average at end:   $(cut -d' ' -f1-3 /proc/loadavg)"
