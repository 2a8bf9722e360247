#!/usr/bin/env bash
# Whole-program test of the window's keys under a private X server, as a user meets them: with
# the focus in the folder list the arrows move the playhead (and not the list); after a click on
# the timeline Space starts and stops playback; F11 puts the window on the whole screen and back;
# Help › Keyboard Shortcuts opens its list and Escape closes it. A window manager (openbox) runs,
# as full screen is its business. Skips (77) without xvfb-run, xdotool or openbox. Usage: quillmere_desktop_keys.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool openbox
xh_enter_xvfb 1600x1000 "$app" "$cli" "$shots"
xh_begin
mkdir -p "$HOME/Pictures/Trips"
xh_start_wm

# Clicks at a fraction of the window's width and height (percent).
click_at() {
  local geometry x y
  geometry=$(xdotool getwindowgeometry --shell "$window")
  eval "$geometry"
  x=$((WIDTH * $1 / 100)); y=$((HEIGHT * $2 / 100))
  xdotool mousemove --window "$window" "$x" "$y" click 1
  sleep 0.5
}
save_and_read_playhead() {
  key ctrl+s
  sleep 1
  playhead_of demo.quillmere
}

"$cli" demo -o demo.quillmere >/dev/null 2>&1 || fail "the demo project could not be written"
start demo.quillmere
dismiss_limitations 10
window=$(wait_window 'demo.quillmere' 30) || fail "no document window appeared"
sleep 1

# Without a photo library the Media tab shows the folders; a click there puts the focus in them.
click_at 8 30
for _ in 1 2 3 4 5; do key Right; done
sleep 0.5
moved=$(save_and_read_playhead)
[ "$moved" = "5" ] || fail "five Right presses in the folder list left the playhead at ${moved:-none}, not 5"

# A click on the timeline's tracks, then Space plays until Space again.
click_at 70 86
key space
sleep 2
shot keys-playing
key space
sleep 0.5
played=$(save_and_read_playhead)
[ -n "$played" ] && [ "$played" -gt "$moved" ] || fail "Space after clicking the timeline did not play (${played:-none})"
echo "playhead after playing: $played"

# F11: the whole screen, and back.
read -r sw sh < <(xdotool getdisplaygeometry)
key F11
full=""
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "$WIDTH" -eq "$sw" ] && [ "$HEIGHT" -eq "$sh" ]; then full=1; break; fi
  sleep 0.2
done
[ -n "$full" ] || fail "F11 did not fill the screen (${WIDTH}x${HEIGHT} of ${sw}x${sh})"
shot keys-full-screen
key F11
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -lt "$sw" ] && break
  sleep 0.2
done
[ "$WIDTH" -lt "$sw" ] || fail "F11 again did not leave full screen"

# Help › Keyboard Shortcuts through its key; Escape closes it.
key ctrl+question
list=$(wait_window 'Keyboard Shortcuts' 10) || fail "Ctrl+? opened no list of keyboard shortcuts"
sleep 0.5
shot keyboard-shortcuts
xdotool windowfocus --sync "$list" 2>/dev/null || true
xdotool key Escape
wait_window_gone 'Keyboard Shortcuts' 25 || fail "Escape left the list open"

quit_program
echo "desktop keys: all steps passed"
