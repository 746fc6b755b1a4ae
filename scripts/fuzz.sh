#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang into build-fuzz/ and runs
# each for SECONDS (default 600) on a fresh copy of its seed corpus.
#   scripts/fuzz.sh [SECONDS]
# An input that crashes a target or breaks one of its checks is kept in
# build-fuzz/findings/<target>/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
build=build-fuzz
targets=(ini_reader list_decoder line_lookup)

scripts/install-deps.sh
compiler=$(command -v clang++ || command -v clang++-14)
cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Scratch files on memory-backed storage when there is one: the settings
# target writes a file for every input.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for target in "${targets[@]}"; do
    corpus="$work/corpus-$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    dictionary=()
    [[ -f tests/fuzz/$target.dict ]] && dictionary=(-dict="tests/fuzz/$target.dict")
    echo "== $target: ${seconds} s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 "${dictionary[@]}" "$corpus"; then
        echo "== $target: finding kept in $findings" >&2
        status=1
    fi
done
exit "$status"
