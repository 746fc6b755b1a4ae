#!/usr/bin/env bash
# The Windows half of continuous integration: builds perchlet.exe and every
# Windows test (scripts/windows/build.sh), makes the installer and the zip in
# the build folder, then runs the tests under Wine through CTest (the real
# perchlet.exe on a private Xvfb, the installer in a prefix of its own among
# them). The output ends with CTest's summary.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PERCHLET_WINDOWS_BUILD:-$root/build-windows}
"$root/scripts/windows/build.sh"
source "$root/scripts/windows/wine-env.sh"
"$root/scripts/windows/package.sh" "$build"
cd "$build"
ctest -j2 --output-on-failure
