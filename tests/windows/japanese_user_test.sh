#!/usr/bin/env bash
# The real perchlet.exe under Wine as a Japanese Windows user (ANSI code page
# 932), run from C:\マイ ツール\Perchlet\ — a folder with Japanese characters
# and a blank:
# - a settings file in code page 932 with CR LF, as the profile functions
#   write it, places the widget and names a picture in a Japanese folder,
#   which the plate shows;
# - "保存" from the context menu writes all twenty settings back in code page
#   932, and "Exit" ends the program after saving;
# - a settings file in UTF-16 LE with its mark is read and written back as
#   UTF-16 LE; a second start from the same folder meanwhile ends at once,
#   writing nothing.
#   japanese_user_test.sh PERCHLET_EXE
set -euo pipefail
exe=$1
source "$(dirname "$0")/wine_session.sh"
japanese=(env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
folder="$WINEPREFIX/drive_c/マイ ツール"
cleanup_test() {
    rm -rf "$folder"
}

start_wine_session
rm -rf "$folder"
mkdir -p "$folder/Perchlet" "$folder/画像"
cp "$exe" "$folder/Perchlet/perchlet.exe"
ini="$folder/Perchlet/Perchlet.ini"
convert -size 64x64 xc:'#D02020' "$folder/画像/壁紙テスト.png"

# Opens the context menu on the plate and picks an item by the keyboard:
# 1 設定, 2 サイズ変更, 3 クイック設定, 4 保存, 5 Exit.
pick_menu_item() {
    local downs windows
    # Under Wine the menu is one more visible window of the program.
    windows=$(xdotool search --onlyvisible --name '^Perchlet$' | wc -l)
    xdotool mousemove $((X + 60)) $((Y + 50)) click 3
    for _ in $(seq 1 50); do
        (($(xdotool search --onlyvisible --name '^Perchlet$' | wc -l) > windows)) && break
        sleep 0.1
    done
    downs=$(printf 'Down %.0s' $(seq 1 "$1"))
    # shellcheck disable=SC2086
    xdotool key $downs Return
}

# Waits until the file holds all twenty keys: a save writes them one by one.
wait_for_twenty_keys() {
    for _ in $(seq 1 100); do
        [[ $(iconv -f "$2" -t UTF-8 "$1" 2>/dev/null | grep -cE '^[A-Za-z0-9]+=') == 20 ]] && return 0
        sleep 0.1
    done
    echo "FAIL: $1 was not written whole"
    exit 1
}

# Code page 932, CR LF: the place, a picture named in Japanese.
printf '%s\r\n' '[Form]' 'Top=300' 'Left=500' 'Width=200' 'Height=240' 'Opacity=1' \
    '[Back]' 'Gazou=1' 'GazouFile=C:\マイ ツール\画像\壁紙テスト.png' '[Effect]' 'Shadow=0' |
    iconv -f UTF-8 -t CP932 >"$ini"
start_program "$folder/Perchlet" "${japanese[@]}"
wait_for_window
[[ $X == 500 && $Y == 300 && $WIDTH == 200 && $HEIGHT == 240 ]] || {
    echo "FAIL: window at ${X},${Y} ${WIDTH}x${HEIGHT}, expected 500,300 200x240"
    exit 1
}
picture=0
for _ in $(seq 1 30); do
    sleep 0.5
    take_shot
    picture=$(count_near 208 32 32)
    ((picture > WIDTH * HEIGHT / 2)) && break
done
((picture > WIDTH * HEIGHT / 2)) ||
    { echo "FAIL: $picture picture-coloured pixels of $((WIDTH * HEIGHT))"; exit 1; }
echo "code page 932 file from C:\\マイ ツール\\Perchlet: placed at 500,300, picture shown"

pick_menu_item 4
wait_for_twenty_keys "$ini" CP932
kill -0 "$pid" || { echo "FAIL: the program ended on 保存"; exit 1; }
encoding=CP932 check_settings "$ini" Top=300 Left=500 Gazou=1 \
    'GazouFile=C:\マイ ツール\画像\壁紙テスト.png'
[[ $(grep -c $'\r$' "$ini") == $(wc -l <"$ini") ]] || { echo "FAIL: not every line ends in CR LF"; exit 1; }
if iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1; then
    echo "FAIL: the saved file reads as UTF-8, not as code page 932"
    exit 1
fi
echo "保存 wrote the twenty settings in code page 932 with CR LF"

rm "$ini"
pick_menu_item 5
wait_for_end
encoding=CP932 check_settings "$ini" Top=300 Left=500
echo "Exit saved the settings and ended the program"

# UTF-16 LE with its mark.
{
    printf '\xFF\xFE'
    printf '%s\r\n' '[Form]' 'Top=200' 'Left=150' '[Effect]' 'Shadow=0' | iconv -f UTF-8 -t UTF-16LE
} >"$ini"
start_program "$folder/Perchlet" "${japanese[@]}"
wait_for_window
[[ $X == 150 && $Y == 200 ]] || { echo "FAIL: window at ${X},${Y}, expected 150,200"; exit 1; }

# A second start from the same folder ends by itself with status 0, shows no
# second widget and writes nothing.
windows=$(xdotool search --onlyvisible --name '^Perchlet$' | wc -l)
before=$(md5sum "$ini")
status=0
(cd "$folder/Perchlet" && exec timeout 60 "${japanese[@]}" "$wine" perchlet.exe) \
    >"$work/second.log" 2>&1 || status=$?
((status == 0)) || { echo "FAIL: the second start ended with $status"; cat "$work/second.log"; exit 1; }
(($(xdotool search --onlyvisible --name '^Perchlet$' | wc -l) == windows)) ||
    { echo "FAIL: the second start showed a window"; exit 1; }
[[ $(md5sum "$ini") == "$before" ]] || { echo "FAIL: the second start changed $ini"; exit 1; }
kill -0 "$pid" || { echo "FAIL: the running copy ended"; exit 1; }
echo "a second start from the same folder ended at once and wrote nothing"
close_program
[[ $(head -c 2 "$ini" | od -An -tx1 | tr -d ' ') == fffe ]] ||
    { echo "FAIL: the saved file lost its UTF-16 LE mark"; exit 1; }
tail -c +3 "$ini" >"$work/body.txt"
encoding=UTF-16LE check_settings "$work/body.txt" Top=200 Left=150 Shadow=0
echo "a UTF-16 LE file was read and written back as UTF-16 LE"
