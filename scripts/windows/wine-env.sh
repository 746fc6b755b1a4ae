# Sourced by the Windows scripts: the Wine that runs the Windows programs and
# its prefix, made once in a cache folder, with a CD-ROM drive R: so that the
# drive list has a drive to leave out. Sets $wine.
#   WINEPREFIX  Wine prefix (default a cache folder)
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download prompts: nothing here needs them. No menu entries,
# icons or file types on the host for the shortcuts the programs make.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/perchlet/wine64}
wine=$(command -v wine64 || command -v wine || true)
[[ -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
if [[ -z $wine ]]; then
    echo "Wine is not installed (scripts/install-deps.sh --windows)." >&2
    exit 1
fi
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    echo "Making the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    wineserver -w || true
fi
if [[ ! -e $WINEPREFIX/dosdevices/r: ]]; then
    mkdir -p "$WINEPREFIX/perchlet-cdrom"
    ln -s ../perchlet-cdrom "$WINEPREFIX/dosdevices/r:"
    "$wine" reg add 'HKLM\Software\Wine\Drives' /v 'r:' /t REG_SZ /d cdrom /f >/dev/null 2>&1
    wineserver -w || true
fi
# Japanese fonts in the prefix's Fonts folder, as on a Japanese Windows: the
# offscreen platform of the Qt tests reads that folder alone.
for font in /usr/share/fonts/opentype/ipafont-gothic/*.ttf /usr/share/wine/fonts/*.ttf; do
    [[ -f $font && ! -e $WINEPREFIX/drive_c/windows/Fonts/${font##*/} ]] &&
        cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
true
