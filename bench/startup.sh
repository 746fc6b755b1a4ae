#!/usr/bin/env bash
# Time from exec to the first painted frame of Perchlet, beside the bare Qt
# Widgets panel's and the bare plain window's, as the median of a number of
# runs.
#
#   bench/startup.sh [--runs N] [--platform offscreen|xcb] [--build-dir DIR] [--no-build]
#
# first_frame_probe (bench/bareqt/) reads the monotonic clock right before it
# execs the program with first_frame_shim.so preloaded; the shim reports the
# moment the program's first frame is handed to the window system (see the
# shim for where it is caught), with the CPU time
# the program had used until then (steadier than wall time on a busy machine).
# The probe then stops the program. Default: 10 runs of each, taking turns, after one uncounted
# warm-up run of each; the offscreen platform, so no display is needed. With
# --platform xcb the programs run under an Xvfb screen of their own.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=10
platform=offscreen
build_dir=$repo/build
build=1

usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-0}"
}

while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --platform) platform=$2; shift 2 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --no-build) build=0; shift ;;
    -h | --help) usage 0 ;;
    *) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    esac
done
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || { echo "--runs needs a whole number >= 1" >&2; exit 2; }
[[ $platform == offscreen || $platform == xcb ]] || { echo "--platform is offscreen or xcb" >&2; exit 2; }

if [[ $build -eq 1 ]]; then
    "$repo/scripts/install-deps.sh"
    # Configure every time: the bench folders are found when CMake runs.
    if [[ -f $build_dir/CMakeCache.txt ]]; then
        cmake -S "$repo" -B "$build_dir" >/dev/null
    else
        cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$build_dir" -j"$(nproc)" \
        --target perchlet bare_qt bare_window first_frame_probe first_frame_shim >/dev/null
fi
perchlet=$build_dir/src/app/perchlet
bare_qt=$build_dir/bench/bareqt/bare_qt
bare_window=$build_dir/bench/bareqt/bare_window
probe=$build_dir/bench/bareqt/first_frame_probe
shim=$build_dir/bench/bareqt/first_frame_shim.so
for file in "$perchlet" "$bare_qt" "$bare_window" "$probe" "$shim"; do
    [[ -f $file ]] || { echo "missing $file (build it, or leave out --no-build)" >&2; exit 1; }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
if [[ $build_type != Release ]]; then
    echo "warning: $build_dir is a '${build_type:-unknown}' build; the figures are fair only for Release" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/perchlet-startup.XXXXXX")
source "$repo/scripts/xvfb.sh"
cleanup() {
    xvfb_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export QT_QPA_PLATFORM=$platform
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
if [[ $platform == xcb ]]; then
    xvfb_start 1280x800x24
else
    unset DISPLAY WAYLAND_DISPLAY
fi

# measure NAME RUN: prints the wall and CPU milliseconds to the first frame.
measure() {
    local program
    case $1 in
    perchlet)
        # A copy in a folder of its own starts without a settings file.
        mkdir "$work/perchlet-$2"
        cp "$perchlet" "$work/perchlet-$2/perchlet"
        program=$work/perchlet-$2/perchlet
        ;;
    bare_qt) program=$bare_qt ;;
    bare_window) program=$bare_window ;;
    esac
    if ! "$probe" "$shim" 30 "$program" 2>"$work/$1-$2.log"; then
        cat "$work/$1-$2.log" >&2
        exit 1
    fi
}

programs=(perchlet bare_qt bare_window)
for name in "${programs[@]}"; do
    measure "$name" warmup >/dev/null
done

echo "Exec to first painted frame, $platform platform, $runs run(s) each, in ms:"
echo "wall time, and the CPU time the program had used by then (all threads)."
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; wall time suffers from load"
printf '%-6s  %13s  %13s  %13s  %13s  %13s  %13s\n' run "perchlet wall" "perchlet cpu" \
    "bare_qt wall" "bare_qt cpu" "window wall" "window cpu"
results=$work/results
: >"$results"
for run in $(seq "$runs"); do
    row=()
    for name in "${programs[@]}"; do
        read -r wall processor < <(measure "$name" "$run")
        [[ -n ${processor:-} ]] || { echo "$name: no figures in run $run" >&2; exit 1; }
        row+=("$wall" "$processor")
        echo "$name $wall $processor" >>"$results"
    done
    printf '%-6s  %13s  %13s  %13s  %13s  %13s  %13s\n' "$run" "${row[@]}"
done

median() { # program column
    awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
printf '%-6s  %13s  %13s  %13s  %13s  %13s  %13s\n' median "$(median perchlet 2)" \
    "$(median perchlet 3)" "$(median bare_qt 2)" "$(median bare_qt 3)" "$(median bare_window 2)" \
    "$(median bare_window 3)"
awk -v aw="$(median perchlet 2)" -v ac="$(median perchlet 3)" \
    -v bw="$(median bare_qt 2)" -v bc="$(median bare_qt 3)" \
    -v ww="$(median bare_window 2)" -v wc="$(median bare_window 3)" \
    'BEGIN {
        printf "Perchlet / bare Qt:     wall %.2f, cpu %.2f\n", aw / bw, ac / bc
        printf "Perchlet / bare window: wall %.2f, cpu %.2f\n", aw / ww, ac / wc
    }'
