#!/usr/bin/env bash
# Perchlet side by side with conky, a bare Qt Widgets panel and the same panel
# on a plain Qt window: CPU time and peak resident memory of each over the
# same span, under one Xvfb screen.
#
#   bench/compare.sh [--seconds N] [--rounds N] [--build-dir DIR] [--no-build]
#                    [--with-qapplication]
#
# The programs run one after the other, never together, and take turns round
# by round (Perchlet, conky, bare Qt, bare window, Perchlet, ...), so a slow
# drift of the machine touches all alike. Defaults: 3 rounds of 60 s each,
# about thirteen minutes. For a quick check: --seconds 10 --rounds 1.
# --with-qapplication adds the plain window run under QApplication.
#
# Each run is read right before it is stopped with SIGTERM:
#   CPU time  user + system time of the whole process in ms: the sum of the
#             nanosecond run times of its threads (/proc/PID/task/*/schedstat);
#             when threads have already ended, the process's own utime + stime
#             (/proc/PID/stat, clock ticks) counts them and is taken instead.
#   peak RSS  VmHWM of /proc/PID/status.
# CPU time is also read a few seconds after the start, which splits it into
# start-up and the steady ticking after it.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
rounds=3
build_dir=$repo/build
build=1
with_qapplication=0

usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [[ $# -gt 0 ]]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --no-build) build=0; shift ;;
    --with-qapplication) with_qapplication=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    esac
done
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 2 ]] || { echo "--seconds needs a whole number >= 2" >&2; exit 2; }
[[ $rounds =~ ^[0-9]+$ && $rounds -ge 1 ]] || { echo "--rounds needs a whole number >= 1" >&2; exit 2; }

# --- What the measurement needs -------------------------------------------

if [[ $build -eq 1 ]]; then
    "$repo/scripts/install-deps.sh" conky-std
else
    "$repo/scripts/install-deps.sh" --only xvfb x11-utils conky-std fonts-ipafont-gothic
fi

if [[ $build -eq 1 ]]; then
    # Configure every time: the bench folders are found when CMake runs.
    if [[ -f $build_dir/CMakeCache.txt ]]; then
        cmake -S "$repo" -B "$build_dir" >/dev/null
    else
        cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$build_dir" -j"$(nproc)" --target perchlet bare_qt bare_window \
        bare_window_qapplication >/dev/null
fi
perchlet=$build_dir/src/app/perchlet
bare_qt=$build_dir/bench/bareqt/bare_qt
bare_window=$build_dir/bench/bareqt/bare_window
bare_window_qapp=$build_dir/bench/bareqt/bare_window_qapplication
for program in "$perchlet" "$bare_qt" "$bare_window" "$bare_window_qapp"; do
    [[ -x $program ]] || { echo "missing $program (build it, or leave out --no-build)" >&2; exit 1; }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
if [[ $build_type != Release ]]; then
    echo "warning: $build_dir is a '${build_type:-unknown}' build; the figures are fair only for Release" >&2
fi

# --- One screen for all runs -----------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/perchlet-compare.XXXXXX")
running=()
source "$repo/scripts/xvfb.sh"
cleanup() {
    local pid
    for pid in "${running[@]}"; do kill "$pid" 2>/dev/null || true; done
    xvfb_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

xvfb_start 1280x800x24
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# --- Reading a running process --------------------------------------------

ticks_per_second=$(getconf CLK_TCK)

# CPU time of process $1 in ms, as described at the top.
cpu_ms() {
    local pid=$1 file run rest live_ns=0
    for file in /proc/"$pid"/task/*/schedstat; do
        read -r run rest <"$file" 2>/dev/null || continue
        live_ns=$((live_ns + run))
    done
    local stat fields
    stat=$(<"/proc/$pid/stat")
    # The name in parentheses may hold spaces; fields after it start at 3.
    read -r -a fields <<<"${stat##*) }"
    local ticks=$((fields[11] + fields[12]))
    local whole_ms=$((ticks * 1000 / ticks_per_second))
    local live_ms=$((live_ns / 1000000))
    # Each of utime and stime is cut to whole ticks.
    local slack_ms=$((2 * 1000 / ticks_per_second))
    if ((whole_ms > live_ms + slack_ms)); then
        echo "$whole_ms"
    else
        echo "$live_ms"
    fi
}

peak_rss_kib() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# --- The runs ---------------------------------------------------------------

# Start-up is counted as the first few seconds; the rest is steady ticking.
warm=$((seconds / 2 < 5 ? seconds / 2 : 5))

conky_config=$work/conky.conf
cp "$repo/bench/conky/perchlet.conf" "$conky_config"

# run NAME ROUND: starts the program, lets it tick and stops it; leaves its
# figures in run_cpu, run_warm_cpu and run_rss.
run() {
    local name=$1 log=$work/$1-$2.log command=()
    case $name in
    perchlet)
        # A copy in a folder of its own starts without a settings file.
        local folder=$work/perchlet-$2
        mkdir "$folder"
        cp "$perchlet" "$folder/perchlet"
        command=("$folder/perchlet")
        ;;
    conky) command=(conky -c "$conky_config") ;;
    bare_qt) command=("$bare_qt") ;;
    bare_window) command=("$bare_window") ;;
    window_qapp) command=("$bare_window_qapp") ;;
    esac
    "${command[@]}" >"$log" 2>&1 &
    local pid=$!
    running+=("$pid")
    sleep "$warm"
    local alive=1
    kill -0 "$pid" 2>/dev/null || alive=0
    local warm_cpu=0
    ((alive)) && warm_cpu=$(cpu_ms "$pid")
    sleep $((seconds - warm))
    kill -0 "$pid" 2>/dev/null || alive=0
    if ((!alive)); then
        echo "$name ended before it was measured; its output:" >&2
        cat "$log" >&2
        exit 1
    fi
    run_cpu=$(cpu_ms "$pid")
    run_rss=$(peak_rss_kib "$pid")
    run_warm_cpu=$warm_cpu
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    running=()
}

programs=(perchlet conky bare_qt bare_window)
((with_qapplication)) && programs+=(window_qapp)
echo "Display $DISPLAY, $rounds round(s) of $seconds s per program, start-up counted as the first $warm s."
echo "Perchlet: $perchlet"
echo "bare Qt:  $bare_qt"
echo "bare window: $bare_window"
echo "conky:    $(command -v conky) ($(conky --version | head -n1 | cut -d' ' -f1-2))"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
printf '%-5s  %-11s  %10s  %12s  %14s  %13s\n' round program "cpu ms" "start-up ms" "steady ms/min" "peak RSS KiB"
results=$work/results
: >"$results"
for round in $(seq "$rounds"); do
    for name in "${programs[@]}"; do
        run "$name" "$round"
        steady=$(awk -v c="$run_cpu" -v w="$run_warm_cpu" -v s="$((seconds - warm))" \
            'BEGIN { printf "%.1f", (c - w) * 60 / s }')
        printf '%-5s  %-11s  %10d  %12d  %14s  %13d\n' "$round" "$name" "$run_cpu" "$run_warm_cpu" \
            "$steady" "$run_rss"
        echo "$name $run_cpu $steady $run_rss" >>"$results"
    done
done

echo "Load average at end:   $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Medians, ratios and goals ---------------------------------------------

median() { # program column
    awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The smallest and the largest value of a program's column.
spread() { # program column
    awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$results" | sort -g |
        awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%s-%s", low, high }'
}

echo
echo "Medians (spread min-max)"
printf '%-11s  %18s  %22s  %22s\n' program "cpu ms" "steady ms/min" "peak RSS KiB"
declare -A cpu_median steady_median rss_median
for name in "${programs[@]}"; do
    cpu_median[$name]=$(median "$name" 2)
    steady_median[$name]=$(median "$name" 3)
    rss_median[$name]=$(median "$name" 4)
    printf '%-11s  %18s  %22s  %22s\n' "$name" \
        "${cpu_median[$name]} ($(spread "$name" 2))" \
        "${steady_median[$name]} ($(spread "$name" 3))" \
        "${rss_median[$name]} ($(spread "$name" 4))"
done

# verdict LABEL NUMERATOR DENOMINATOR LIMIT
verdict() {
    awk -v label="$1" -v a="$2" -v b="$3" -v limit="$4" 'BEGIN {
        if (b <= 0) { printf "%-34s  n/a (no denominator)\n", label; exit }
        ratio = a / b
        printf "%-34s  %6.2f  (goal <= %.1f: %s)\n", label, ratio, limit, ratio <= limit ? "met" : "MISSED"
    }'
}

echo
echo "Ratios of the medians"
verdict "steady CPU Perchlet / conky" "${steady_median[perchlet]}" "${steady_median[conky]}" 1.0
verdict "peak RSS   Perchlet / bare Qt" "${rss_median[perchlet]}" "${rss_median[bare_qt]}" 1.0
awk -v a="${steady_median[perchlet]}" -v q="${steady_median[bare_qt]}" \
    -v t="${cpu_median[perchlet]}" -v tc="${cpu_median[conky]}" -v tq="${cpu_median[bare_qt]}" \
    -v r="${rss_median[perchlet]}" -v rc="${rss_median[conky]}" \
    -v w="${steady_median[bare_window]}" -v rw="${rss_median[bare_window]}" 'BEGIN {
    if (q > 0) printf "%-34s  %6.2f  (for information)\n", "steady CPU Perchlet / bare Qt", a / q
    if (tc > 0) printf "%-34s  %6.2f  (for information)\n", "CPU        Perchlet / conky", t / tc
    if (tq > 0) printf "%-34s  %6.2f  (for information)\n", "CPU        Perchlet / bare Qt", t / tq
    if (rc > 0) printf "%-34s  %6.2f  (for information)\n", "peak RSS   Perchlet / conky", r / rc
    if (w > 0) printf "%-34s  %6.2f  (for information)\n", "steady CPU Perchlet / bare window", a / w
    if (rw > 0) printf "%-34s  %6.2f  (for information)\n", "peak RSS   Perchlet / bare window", r / rw
}'
