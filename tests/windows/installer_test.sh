#!/usr/bin/env bash
# The Windows packages under Wine, in a Wine prefix of their own: the zip
# holds exactly perchlet.exe and the licence texts; the installer asks for no
# administrator rights and, run silently, puts the program, its licence and
# its uninstaller into %LOCALAPPDATA%\Programs\Perchlet, a shortcut into the
# user's Start-menu Programs folder and an uninstall entry under HKCU; the
# registered uninstaller, run silently, removes all of that and the program's
# start at log-in, and leaves the user's settings and lists in place.
#   installer_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A prefix of its own: `wineserver -w` then waits for this test's processes
# only, and nothing is left installed in the shared prefix. No windows, and
# the menu folders a new prefix makes stay in the test's own folder.
export WINEPREFIX=$work/prefix XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY
source "$root/scripts/windows/wine-env.sh" >/dev/null

"$root/scripts/windows/package.sh" "$build" "$work/out" >/dev/null
setup=$work/out/Perchlet-$version-setup.exe
archive=$work/out/Perchlet-$version-win64.zip
[[ -f $setup ]] || fail "no $(basename "$setup")"
[[ -f $archive ]] || fail "no $(basename "$archive")"
exe=$build/src/app/perchlet.exe
licences=(LICENSE LGPL-3.txt Qt-copyright.txt README.md)

# The zip: exactly the program and the licence texts, the program unchanged.
expected=$(printf '%s\n' perchlet.exe "${licences[@]/#/doc/}" | LC_ALL=C sort)
listed=$(unzip -Z1 "$archive" | LC_ALL=C sort)
[[ $listed == "$expected" ]] || fail "the zip lists"$'\n'"$listed"$'\n'"expected"$'\n'"$expected"
unzip -p "$archive" perchlet.exe | cmp -s - "$exe" || fail "the zip's perchlet.exe differs from the build's"

# Run as invoked: the manifest asks for no elevation.
grep -aq 'level="asInvoker"' "$setup" || fail "the installer's manifest asks for administrator rights"

# The user's folders as Windows names them, and their places on this side.
win_env() { "$wine" cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" | tr -d '\r'; }
local_app_data=$(win_env LOCALAPPDATA)
app_data=$(win_env APPDATA)
[[ $local_app_data == *:\\* && $app_data == *:\\* ]] || fail "no LOCALAPPDATA or APPDATA in Wine"
install_win="$local_app_data\\Programs\\Perchlet"
install=$(unix_path "$install_win")
shortcut=$(unix_path "$app_data\\Microsoft\\Windows\\Start Menu\\Programs")/Perchlet.lnk

reg_value() { # KEY VALUE: prints the data of a REG_SZ value, fails when there is none
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | grep .
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Perchlet'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

"$wine" "$setup" /S
wineserver -w

[[ -f $install/perchlet.exe ]] || fail "no perchlet.exe in $install_win"
cmp -s "$install/perchlet.exe" "$exe" || fail "the installed perchlet.exe differs from the build's"
for licence in "${licences[@]}"; do
    [[ -f $install/doc/$licence ]] || fail "no doc\\$licence in $install_win"
done
cmp -s "$install/doc/LICENSE" "$root/LICENSE" || fail "the installed LICENSE differs"
[[ -f $install/uninstall.exe ]] || fail "no uninstall.exe in $install_win"
[[ -f $shortcut ]] || fail "no Perchlet.lnk in the user's Start-menu Programs folder"
# The target is the link's local base path, the one whole path in ANSI text
# (the icon and working folder are UTF-16).
strings -a "$shortcut" | tr -d '\r' | grep -qixF "$install_win\\perchlet.exe" ||
    fail "Perchlet.lnk does not start $install_win\\perchlet.exe"

[[ $(reg_value "$uninstall_key" DisplayName) == Perchlet ]] || fail "no DisplayName Perchlet under $uninstall_key"
[[ $(reg_value "$uninstall_key" DisplayVersion) == "$version" ]] || fail "no DisplayVersion $version"
[[ $(reg_value "$uninstall_key" InstallLocation) == "$install_win" ]] || fail "InstallLocation is not $install_win"
uninstaller=$(reg_value "$uninstall_key" UninstallString) || fail "no UninstallString under $uninstall_key"
[[ $uninstaller == "\"$install_win\\uninstall.exe\"" ]] || fail "UninstallString is $uninstaller"

# The user's files beside the program, as the program writes them, and its
# start at log-in.
user_files=(Perchlet.ini PerchletDay1.csv PerchletDay2.csv)
printf '%s\r\n' '[Form]' 'Top=90' 'Left=120' >"$install/Perchlet.ini"
printf '%s\r\n' '2026/01/01,元日' >"$install/PerchletDay1.csv"
printf '%s\r\n' '2026/12/24,Party' >"$install/PerchletDay2.csv"
for file in "${user_files[@]}"; do cp "$install/$file" "$work/$file"; done
"$wine" reg add "$run_key" /v Perchlet /t REG_SZ /d "\"$install_win\\perchlet.exe\"" /f >/dev/null

# The registered uninstaller copies itself to %TEMP% and runs from there;
# the wait is for every process of the prefix.
uninstaller=${uninstaller#\"}
"$wine" "${uninstaller%\"}" /S
wineserver -w

[[ ! -e $install/perchlet.exe ]] || fail "perchlet.exe is still installed"
[[ ! -e $install/uninstall.exe ]] || fail "uninstall.exe is still there"
[[ ! -e $install/doc ]] || fail "doc is still there"
[[ ! -e $shortcut ]] || fail "Perchlet.lnk is still in the Start menu"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "$uninstall_key is still there"
! reg_value "$run_key" Perchlet >/dev/null || fail "start at log-in still names the removed program"
for file in "${user_files[@]}"; do
    cmp -s "$install/$file" "$work/$file" || fail "$file did not stay as it was"
done
left=$(ls -A "$install" | LC_ALL=C sort | tr '\n' ' ')
[[ $left == "Perchlet.ini PerchletDay1.csv PerchletDay2.csv " ]] || fail "the program's folder holds $left"
echo "Perchlet $version: zip, silent install and silent uninstall under Wine"
