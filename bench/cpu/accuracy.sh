#!/usr/bin/env bash
# The sampler's CPU figure beside the busy share that /proc/stat gives over
# the same seconds, under three loads:
#   steady  stress-ng holds one processor at half load
#   fork    two shell loops run /bin/true: thousands of processes a second,
#           each started and ended between two samples
#   build   make -j2 compiles generated C files again and again: compilers
#           that live from a fraction of a second to a second or two
#
#   bench/cpu/accuracy.sh [--ticks N] [--rounds N] [--loads "steady fork build"]
#                         [CPU_ACCURACY...]
#
# Each load runs once per round; while it runs, each cpu_accuracy program
# given (default: build/bench/cpu/cpu_accuracy) measures N one-second ticks
# (default 30) in turn, so two builds of the sampler can be compared under the
# same load, taking turns. Per run it prints the means of the /proc/stat
# reference and of the sampler, the mean absolute difference per tick in
# percentage points, the share of time stolen by the hypervisor (counted idle
# by both), the one-minute load average, and the steady ticks (no process
# started or ended) with their own mean absolute difference; then per program
# and load the medians with their spread (smallest to largest).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
ticks=30
rounds=1
loads="steady fork build"

usage() {
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

programs=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --ticks) ticks=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --loads) loads=$2; shift 2 ;;
    -h | --help) usage 0 ;;
    -*) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    *) programs+=("$1"); shift ;;
    esac
done
[[ $ticks =~ ^[0-9]+$ && $ticks -ge 1 ]] || { echo "--ticks needs a whole number >= 1" >&2; exit 2; }
[[ $rounds =~ ^[0-9]+$ && $rounds -ge 1 ]] || { echo "--rounds needs a whole number >= 1" >&2; exit 2; }
[[ ${#programs[@]} -gt 0 ]] || programs=("$repo/build/bench/cpu/cpu_accuracy")
for program in "${programs[@]}"; do
    if [[ ! -x $program ]]; then
        echo "cpu_accuracy not found at $program; build the target cpu_accuracy first" >&2
        exit 1
    fi
done
for load in $loads; do
    case $load in
    steady | fork | build) ;;
    *) echo "unknown load: $load (steady, fork, build)" >&2; exit 2 ;;
    esac
done
case " $loads " in
*" steady "*) command -v stress-ng >/dev/null || "$repo/scripts/install-deps.sh" --only stress-ng ;;
esac
case " $loads " in
*" build "*)
    if ! command -v make >/dev/null || ! command -v cc >/dev/null; then
        "$repo/scripts/install-deps.sh" --only make gcc
    fi
    ;;
esac

work=$(mktemp -d)
load_groups=()
stop_load() {
    local group
    for group in "${load_groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    for group in "${load_groups[@]}"; do
        wait "$group" 2>/dev/null || true
    done
    load_groups=()
}
trap 'stop_load; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Sources for the build load: each file takes a compiler about a second at
# -O2.
mkdir "$work/build"
for file in $(seq 1 12); do
    for function in $(seq 1 300); do
        printf 'int f%d(int n) { int s = %d; for (int i = 0; i < n; ++i) s = s * 31 + (i ^ (s >> 3)); return s; }\n' \
            "$function" "$file"
    done >"$work/build/unit$file.c"
done
# shellcheck disable=SC2016 # make's own variables
printf 'objects := $(patsubst %%.c,%%.o,$(wildcard *.c))\nall: $(objects)\n%%.o: %%.c\n\t$(CC) -O2 -c $< -o $@\n' \
    >"$work/build/Makefile"

# Each load runs in a session of its own, so that it is stopped whole.
start_load() {
    case $1 in
    steady)
        setsid stress-ng --cpu 1 --cpu-load 50 --quiet &
        load_groups+=($!)
        ;;
    fork)
        for _ in 1 2; do
            setsid sh -c 'while :; do /bin/true; done' &
            load_groups+=($!)
        done
        ;;
    build)
        setsid sh -c "cd '$work/build' && while :; do make -s -B -j2 all >/dev/null 2>&1; done" &
        load_groups+=($!)
        ;;
    esac
    sleep 3 # let the load settle
}

# A field of the summary line of cpu_accuracy.
value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$summary"; }

results=$work/results
summary=
format='%-6s %-8s %5s %9s %8s %12s %6s %8s %6s %13s\n'
# shellcheck disable=SC2059 # one format for the head and the rows
printf "$format" round load program reference sampler "|difference|" steal "load avg" steady "|diff| steady"
for round in $(seq 1 "$rounds"); do
    for load in $loads; do
        start_load "$load"
        for index in "${!programs[@]}"; do
            summary=$("${programs[$index]}" "$ticks" 2 | grep '^summary ')
            load_average=$(cut -d' ' -f1 /proc/loadavg)
            line="$round $load $((index + 1)) $(value reference) $(value sampler) $(value difference)"
            line+=" $(value steal) $load_average $(value steady) $(value steadydifference)"
            echo "$line" >>"$results"
            # shellcheck disable=SC2086,SC2059
            printf "$format" $line
        done
        stop_load
    done
done

if [[ ${#programs[@]} -gt 1 ]]; then
    echo
    for index in "${!programs[@]}"; do
        echo "program $((index + 1)): ${programs[$index]}"
    done
fi
echo
echo "medians over $rounds round(s), spread smallest..largest"
format='%-8s %7s %-20s %-20s %-20s %-17s %-20s\n'
# shellcheck disable=SC2059
printf "$format" load program reference sampler "|difference|" "load avg" "|diff| steady"
for load in $loads; do
    for index in "${!programs[@]}"; do
        row="$load $((index + 1))"
        for column in 4 5 6 8 10; do
            row+=" $(awk -v load="$load" -v program=$((index + 1)) -v column=$column '
                $2 == load && $3 == program && $column != "-" { print $column }' "$results" |
                sort -g | awk '
                { value[NR] = $1 }
                END {
                    if (NR == 0) { printf "-"; exit }
                    median = NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
                    printf "%.2f(%.2f..%.2f)", median, value[1], value[NR]
                }')"
        done
        # shellcheck disable=SC2086,SC2059
        printf "$format" $row
    done
done
