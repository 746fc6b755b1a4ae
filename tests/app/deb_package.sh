#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB into a scratch
# folder, so the build tree stays as it is) and checks what it holds and
# what it asks for: program, desktop entry, icon and copyright under /usr and
# nothing elsewhere, the network module, the Qt and C libraries found by
# dpkg-shlibdeps (Qt Network through the module), a Japanese font and Qt's
# Japanese translations.
#   deb_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$scratch/perchlet_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { ls "$scratch"; fail "no $(basename "$deb")"; }

# The file list: each wanted file present, the program executable, and every
# entry under /usr.
listing=$(dpkg-deb -c "$deb")
paths=$(awk '{print $6}' <<<"$listing")
for file in ./usr/bin/perchlet ./usr/share/applications/perchlet.desktop \
            ./usr/share/icons/hicolor/scalable/apps/perchlet.svg \
            ./usr/share/doc/perchlet/copyright; do
    grep -qxF "$file" <<<"$paths" || { echo "$listing"; fail "$file not in the package"; }
done
grep -E ' \./usr/bin/perchlet$' <<<"$listing" | grep -q '^-rwxr-xr-x ' ||
    { echo "$listing"; fail "usr/bin/perchlet is not an executable file"; }
grep -qE '^\./usr/lib/(.*/)?perchlet/perchlet-fetch\.so$' <<<"$paths" ||
    { echo "$listing"; fail "the network module perchlet-fetch.so is not in the package"; }
outside=$(grep -vE '^\./(usr/.*)?$' <<<"$paths" || true)
[[ -z $outside ]] || fail "installs outside /usr: $outside"

# The copyright file is the GPL text; the program is the build's own.
dpkg-deb -x "$deb" "$scratch/root"
cmp -s "$scratch/root/usr/share/doc/perchlet/copyright" "$source/LICENSE" ||
    fail "usr/share/doc/perchlet/copyright is not LICENSE"
file_type=$(head -c 4 "$scratch/root/usr/bin/perchlet" | od -An -c | tr -d ' ')
[[ $file_type == '177ELF' ]] || fail "usr/bin/perchlet is not an ELF program"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == perchlet ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -z $(field Homepage) ]] || fail "Homepage: $(field Homepage)"
depends=$(field Depends)
# Depends is a comma-separated list; each wanted entry must be one of them.
mapfile -t entries < <(tr ',' '\n' <<<"$depends" | sed -E 's/^ +| +$//g')
has_entry() {
    local pattern=$1 entry
    for entry in "${entries[@]}"; do [[ $entry =~ $pattern ]] && return 0; done
    return 1
}
has_entry '^libqt6widgets6(\.[0-9]+)? \(>= 6' || fail "Depends lacks libqt6widgets6: $depends"
has_entry '^libc6 \(>= ' || fail "Depends lacks libc6: $depends"
# Found in the network module, which the program itself does not link.
has_entry '^libqt6network6(\.[0-9]+)? \(>= 6' || fail "Depends lacks libqt6network6: $depends"
has_entry '^fonts-ipafont-gothic \| fonts-noto-cjk$' ||
    fail "Depends lacks the Japanese font alternative: $depends"
# Qt's own dialogs in Japanese.
has_entry '^qt6-translations-l10n$' || fail "Depends lacks qt6-translations-l10n: $depends"
echo "$(basename "$deb"): $(wc -l <<<"$paths") entries, Depends: $depends"
