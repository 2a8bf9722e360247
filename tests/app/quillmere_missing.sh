#!/usr/bin/env bash
# Whole-program test of a project whose photos were moved, under a private X server with a window
# manager: the photos of the project lie in folder A, which is then renamed B. Opening the project
# (and its music) shows one alert listing the missing files; Locate… opens a folder dialogue, where B is chosen;
# the alert does not come again, the window shows the project as edited, and once saved the
# project names the photos and the music in B and its track holds all the photos again. Skips
# (77) without xvfb-run, xdotool, openbox, ImageMagick or ffmpeg.
# Usage: quillmere_missing.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool openbox convert ffmpeg
xh_enter_xvfb 1600x1000 "$app" "$cli" "$shots"
xh_begin
# The limitations alert is the subject of another test.
xh_settings DontDisplaySystemLimitations=true
xh_start_wm

# The objects on the photos' track, as the saved project gives them.
photos_loaded() {
  "$cli" info show.quillmere 2>/dev/null | sed -n 's/^Track 0 .*, \([0-9]*\) objects$/\1/p'
}

mkdir A
for i in 1 2 3 4 5; do convert -size 160x120 "xc:hsl($((i * 60)),80%,50%)" "A/photo $i.jpg"; done
"$cli" make A -o show.quillmere >/dev/null 2>&1 || fail "quillmere-cli make wrote no project"
[ "$(photos_loaded)" = 5 ] || fail "the made project does not hold the five photos"
# Music from the same folder, as Add Music… stores it.
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=4 A/tone.flac || fail "no test sound"
sed -i "0,/<dict>/s||<dict>\\n\\t<key>SoundtrackFiles</key>\\n\\t<array><string>$work/A/tone.flac</string></array>|" show.quillmere
"$cli" info show.quillmere >/dev/null 2>&1 || fail "the project with music does not read"
mv A B
[ "$(photos_loaded)" = 0 ] || fail "the moved photos still load from A"

start show.quillmere
alert=$(wait_window 'Error Importing Files' 30) || fail "opening the project with moved photos showed no alert"
sleep 1
shot missing-alert
# One alert for the whole project, not one per track.
[ "$(xdotool search --onlyvisible --name 'Error Importing Files' | wc -l)" = 1 ] || fail "more than one alert"
# Locate… is the default button.
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key Return
dialog=$(wait_window 'Where is' 15) || fail "Locate… opened no folder dialogue"
sleep 1
shot locate-dialogue
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
# The folder field has the focus: the folder's full path, then Return (a first Return may only
# take the completion offered while typing).
xdotool key ctrl+a
xdotool type --delay 5 "$work/B"
sleep 0.5
for _ in 1 2 3; do
  xdotool search --onlyvisible --name 'Where is' >/dev/null 2>&1 || break
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 10); do
    xdotool search --onlyvisible --name 'Where is' >/dev/null 2>&1 || break
    sleep 0.2
  done
done
xdotool search --onlyvisible --name 'Where is' >/dev/null 2>&1 && fail "the folder dialogue did not take B"
sleep 1
if xdotool search --onlyvisible --name 'Error Importing Files' >/dev/null 2>&1; then
  shot missing-alert-again
  fail "the alert came again although every photo is in B"
fi
window=$(wait_window 'show.quillmere' 30) || fail "no document window"
sleep 1
shot located
xdotool getwindowname "$window" | grep -q '\*' || fail "locating the photos did not mark the project as edited"
key ctrl+s
sleep 1.5
grep -q "$work/A/" show.quillmere && fail "the saved project still names photos in A"
[ "$(grep -c "<string>$work/B/photo [1-5].jpg</string>" show.quillmere)" = 5 ] \
  || fail "the saved project does not name the five photos in B"
[ "$(photos_loaded)" = 5 ] || fail "the saved project's track does not load the five photos from B"
grep -q "<string>$work/B/tone.flac</string>" show.quillmere || fail "the saved project's music is not the one in B"

quit_program
echo "desktop missing photos: all steps passed"
