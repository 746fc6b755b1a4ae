#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private Xvfb, for tests that
# make real windows.
#   with_xvfb.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
trap xvfb_stop EXIT
xvfb_start 800x600x24 || { echo "FAIL: no X server could be started"; exit 1; }
"$(dirname "$0")/../../scripts/windows/wine-run.sh" "$@"
