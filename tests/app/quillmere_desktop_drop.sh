#!/usr/bin/env bash
# Whole-program test of a drop as a user makes it, under a private X server with a window manager:
# a project of ten photos on one track (quillmere-cli make); one more photo dragged from the
# Folders view onto that track's row shows that it will be added, the drop adds it (eleven), and
# one Ctrl+Z takes the whole drop back (ten). The Track menu's New Media Track adds a track, and
# Ctrl+Z takes it away again. Skips (77) without xvfb-run, xdotool, openbox or ImageMagick.
# Usage: quillmere_desktop_drop.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool openbox convert
xh_enter_xvfb 1600x1000 "$app" "$cli" "$shots"
xh_begin
mkdir -p "$HOME/Pictures"
xh_start_wm

# The count of files on track 0's media item, as the saved project holds it.
files_on_track() {
  key ctrl+s
  sleep 1.5
  "$cli" info show.quillmere 2>/dev/null | sed -n 's/^  track 0 layer 0: files (\([0-9]*\)).*/\1/p'
}
# A point of the window (its client area) on the screen.
screen_at() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$((X + $1)) $((Y + $2))"
}

mkdir ten
for i in $(seq 1 10); do convert -size 160x120 "xc:hsl($((i * 30)),80%,50%)" "ten/p$i.jpg"; done
convert -size 160x120 xc:white -fill black -draw "circle 80,60 80,20" "$HOME/Pictures/extra.jpg"
"$cli" make ten -o show.quillmere >/dev/null 2>&1 || fail "quillmere-cli make wrote no project"
[ "$("$cli" info show.quillmere | sed -n 's/^  track 0 layer 0: files (\([0-9]*\)).*/\1/p')" = 10 ] \
  || fail "the made project has no track of ten files"

start show.quillmere
dismiss_limitations 10
window=$(wait_window 'show.quillmere' 30) || fail "no document window appeared"
# The layout the places below were taken from: the window's first size.
xdotool windowsize --sync "$window" 1024 768 2>/dev/null || true
sleep 2
shot drop-before

# Without a photo library the Folders view is open at Pictures, the photo one row below it.
# Drags it onto track 0's row, as a user does, showing what the drop will do on the way.
drag_photo_to_track() {
  local fx fy tx ty step
  read -r fx fy < <(screen_at 137 166)
  read -r tx ty < <(screen_at 517 561)
  xdotool mousemove "$fx" "$fy"
  sleep 0.3
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((fx + (tx - fx) * step / 10)) $((fy + (ty - fy) * step / 10))
    sleep 0.1
  done
  sleep 0.8
  shot "$1"
  xdotool mouseup 1
  sleep 1.5
}

# Saving starts a new undo history, so the undo is checked first: one Ctrl+Z after the drop gives
# the ten back (taking away and adding as two steps would leave the track empty).
drag_photo_to_track drop-offers-adding
key ctrl+z
sleep 0.5
undone=$(files_on_track)
[ "$undone" = 10 ] || fail "one Ctrl+Z after the drop left ${undone:-no} files on the track, not the ten of before"
# The same drop again, kept: the photo joins the ten.
drag_photo_to_track drop-again
added=$(files_on_track)
[ "$added" = 11 ] || fail "after dropping one photo on the ten the track holds ${added:-no} files, not 11"

# Track › New Media Track, by its key; one Ctrl+Z takes it back, and again it stays.
before=$(count_of show.quillmere tracks)
key ctrl+shift+t
sleep 0.5
key ctrl+z
sleep 0.5
key ctrl+s
sleep 1.5
[ "$(count_of show.quillmere tracks)" = "$before" ] || fail "Ctrl+Z did not take the new track back"
key ctrl+shift+t
sleep 0.5
shot new-media-track
key ctrl+s
sleep 1.5
[ "$(count_of show.quillmere tracks)" = $((before + 1)) ] || fail "New Media Track added no track"

quit_program
echo "desktop drop: all steps passed"
