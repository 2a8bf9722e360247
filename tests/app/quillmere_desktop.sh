#!/usr/bin/env bash
# Whole-program test of the desktop program under a private X server, driven as a user would:
# open the demo project, play two seconds with Space, go full screen and back with Escape, save
# with Ctrl+S (the saved playhead has moved), export through the dialogue to a movie that ffprobe
# reads. Skips (77) when xvfb-run, xdotool or ffprobe is missing.
# Usage: quillmere_desktop.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool ffprobe
xh_enter_xvfb 1280x1024 "$app" "$cli" "$shots"
xh_begin

"$cli" demo -o demo.quillmere >/dev/null 2>&1 || fail "the demo project could not be written"
[ "$(playhead_of demo.quillmere)" = "0" ] || fail "the demo does not start at frame 0"

start demo.quillmere
dismiss_limitations 10 system-limitations
window=$(wait_window 'demo.quillmere' 30) || fail "no document window appeared"
xdotool mousemove --window "$window" 600 300
sleep 1
shot window-normal

# Two seconds of playback.
key space
sleep 1
shot window-playing
sleep 1
key space
sleep 0.5

# Full screen and back.
key ctrl+f
fullscreen=$(wait_window 'Quillmere Full Screen' 10) || fail "no full-screen window appeared"
sleep 1
shot fullscreen
xdotool windowfocus --sync "$fullscreen" 2>/dev/null || true
xdotool key Escape
wait_window_gone 'Quillmere Full Screen' 50 || fail "Escape did not leave full screen"

# Save: the playhead moved during playback.
key ctrl+s
sleep 1
saved=$(playhead_of demo.quillmere)
[ -n "$saved" ] && [ "$saved" -gt 0 ] || fail "the saved playhead did not move (${saved:-none})"
echo "saved playhead: $saved"

# The workspace drawer, for the record.
key ctrl+shift+w
sleep 1
shot window-drawer
key ctrl+shift+w
sleep 0.5

# Export through the dialogue.
key ctrl+e
dialog=$(wait_window 'Export QuickTime Movie' 15) || fail "no export dialogue appeared"
sleep 0.5
shot export-dialogue
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type --delay 5 "$work/show.mov"
xdotool key Return
for _ in $(seq 600); do
  if [ -s show.mov ] && ! xdotool search --onlyvisible --name 'Export QuickTime Movie' >/dev/null 2>&1; then break; fi
  sleep 0.2
done
[ -s show.mov ] || fail "the export wrote no movie"
# The closing message names the movie; OK takes it away.
finished=$(wait_window 'Export Finished' 30) || fail "no closing message after the export"
shot export-finished
xdotool windowfocus --sync "$finished" 2>/dev/null || true
xdotool key Return
sleep 1
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 show.mov) \
  || fail "ffprobe does not accept the movie"
echo "exported frames: $frames"
[ "$frames" -gt 0 ] || fail "the movie holds no frames"

quit_program
echo "desktop program: all steps passed"
