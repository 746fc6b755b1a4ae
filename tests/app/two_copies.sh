#!/usr/bin/env bash
# The real program started twice from one folder under Xvfb: the second start
# ends at once with exit code 0, shows no widget, writes nothing, and raises
# the running widget above a window that covered it. A copy killed outright
# leaves no lock behind: the next start runs.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"

# The running copy, with an event list that the second start must not touch.
printf '2026/12/13,Aのイベント\r\n' >"$work/PerchletDay2.csv"
start_widget '[Form]\nTop=100\nLeft=100\nWidth=222\nHeight=294\n'
first=$pid

# Another copy from another folder, covering the first one.
other=$(mktemp -d)
cp "$work/perchlet" "$other/perchlet"
printf '[Form]\nTop=120\nLeft=120\nWidth=222\nHeight=294\n' >"$other/Perchlet.ini"
"$other/perchlet" >"$other/program.log" 2>&1 &
other_pid=$!
trap 'kill "$other_pid" 2>/dev/null; rm -rf "$other"; end_session' EXIT
for _ in $(seq 100); do
    [[ $(find_windows '^Perchlet$' | wc -l) -eq 2 ]] && break
    sleep 0.1
done
[[ $(find_windows '^Perchlet$' | wc -l) -eq 2 ]] || { echo "FAIL: the other copy shows no widget"; exit 1; }

# The top-most of the given windows: xwininfo lists the root's children from
# the top of the stacking order down.
topmost_of() {
    local id wanted
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        for wanted in "$@"; do
            (( id == wanted )) && { echo "$wanted"; return; }
        done
    done
    echo 0
}
covering=$(find_windows '^Perchlet$' | grep -vx "$widget")
(( $(topmost_of "$widget" "$covering") == covering )) ||
    { echo "FAIL: the other copy's widget does not cover the first"; exit 1; }

before=$(md5sum "$work/Perchlet.ini" "$work/PerchletDay2.csv")
start=$SECONDS
status=0
timeout 10 "$work/perchlet" >"$work/second.log" 2>&1 || status=$?
(( status == 0 )) || { echo "FAIL: the second start ended with $status"; cat "$work/second.log"; exit 1; }
(( SECONDS - start <= 5 )) || { echo "FAIL: the second start took $((SECONDS - start)) s"; exit 1; }
[[ $(find_windows '^Perchlet$' | wc -l) -eq 2 ]] || { echo "FAIL: a second widget from the same folder"; exit 1; }
[[ $(md5sum "$work/Perchlet.ini" "$work/PerchletDay2.csv") == "$before" ]] ||
    { echo "FAIL: the second start changed the files"; exit 1; }
sleep 0.3
(( $(topmost_of "$widget" "$covering") == widget )) ||
    { echo "FAIL: the running widget was not brought to the front"; exit 1; }
kill -0 "$first" || { echo "FAIL: the running copy ended"; exit 1; }

# Killed outright, the running copy leaves the folder free for the next start.
kill -9 "$first"
wait "$first" 2>/dev/null || true
"$work/perchlet" >"$work/program.log" 2>&1 &
pid=$!
wait_for_window '^Perchlet$' 30 >/dev/null || { echo "FAIL: no widget after the kill"; exit 1; }
for _ in $(seq 100); do
    [[ $(find_windows '^Perchlet$' | wc -l) -eq 2 ]] && break
    sleep 0.1
done
[[ $(find_windows '^Perchlet$' | wc -l) -eq 2 ]] || { echo "FAIL: the start after the kill shows no widget"; exit 1; }
echo "one copy per folder; the second start raised the first and wrote nothing"
