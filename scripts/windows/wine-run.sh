#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix (wine-env.sh), with
# the fonts and drives the tests expect: the emulator of the Windows build's
# tests, so that ctest in a Windows build folder needs nothing set beforehand.
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
source "$(dirname "$0")/wine-env.sh"
exec "$wine" "$@"
