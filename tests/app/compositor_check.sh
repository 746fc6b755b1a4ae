#!/usr/bin/env bash
# On a real X server the widget's menu decides on its drop shadow by asking
# whether a compositing manager runs: not on a bare Xvfb, yes once xcompmgr
# has taken the screen's compositing selection, and no more once it ended.
set -euo pipefail
check=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$check"

# Whether the check says ANSWER ("plain" or "composited") within five seconds.
#   answers_soon ANSWER
answers_soon() {
    for _ in $(seq 50); do
        "$work/perchlet" "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

found=$("$work/perchlet" plain) || { echo "FAIL: bare server reported $found"; exit 1; }

xcompmgr >/dev/null 2>&1 &
pid=$!
answers_soon composited || { echo "FAIL: xcompmgr running, but no compositor found"; exit 1; }

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
answers_soon plain || { echo "FAIL: compositor still reported after xcompmgr ended"; exit 1; }
echo "no compositor on a bare server; found while xcompmgr runs; gone after"
