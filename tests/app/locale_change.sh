#!/usr/bin/env bash
# The real program under Xvfb, started under one locale after another: the
# plate's opacity saved with a comma under de_DE is read back under ja_JP and
# under C, and the other way round; it is never reset to the default 0.5.
set -euo pipefail
program=$1

source "$(dirname "$0")/xvfb_session.sh"
start_session "$program"

# Starts the program under LOCALE, lets it save through Exit, and checks the
# opacity line it wrote.
#   run_under LOCALE EXPECTED_LINE
run_under() {
    LANG=$1 LC_ALL=$1 "$work/perchlet" >"$work/program.log" 2>&1 &
    pid=$!
    wait_for_window '^Perchlet$' 30 >/dev/null || { echo "FAIL: no widget under $1"; exit 1; }
    exit_through_menu 100 100
    grep -qx "$2" "$work/Perchlet.ini" || {
        echo "FAIL: under $1 the file holds $(grep Opacity "$work/Perchlet.ini"), not $2"
        exit 1
    }
}

printf '[Form]\nTop=20\nLeft=20\nOpacity=0.9\n' >"$work/Perchlet.ini"
run_under de_DE.UTF-8 'Opacity=0,899999976158142'
run_under ja_JP.UTF-8 'Opacity=0.899999976158142'
run_under de_DE.UTF-8 'Opacity=0,899999976158142'
run_under C.UTF-8 'Opacity=0.899999976158142'
echo "the opacity survived de_DE → ja_JP → de_DE → C"
