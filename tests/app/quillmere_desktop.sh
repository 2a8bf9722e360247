#!/usr/bin/env bash
# Whole-program test of the desktop program under a private X server, driven as a user would:
# open the demo project, play two seconds with Space, go full screen and back with Escape, save
# with Ctrl+S (the saved playhead has moved), export through the dialogue to a movie that ffprobe
# reads. Skips (77) when xvfb-run, xdotool or ffprobe is missing.
# Usage: quillmere_desktop.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

app=$(realpath "$1")
cli=$(realpath "$2")
shots=${3:-${QM_SCREENSHOT_DIR:-}}

for tool in xvfb-run xdotool ffprobe; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

if [ -z "${QM_INSIDE_XVFB:-}" ]; then
  exec env QM_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$app" "$cli" "$shots"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run LP_NUM_THREADS=${LP_NUM_THREADS:-2} QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

fail() {
  echo "FAILED: $*" >&2
  [ -f app.log ] && sed 's/^/  app: /' app.log >&2
  exit 1
}
shot() {
  if [ -n "$shots" ] && command -v import >/dev/null; then
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
  fi
}
# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  return 1
}
playhead_of() {
  "$cli" info "$1" 2>/dev/null | sed -n 's/.*playhead \([0-9]*\).*/\1/p'
}
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

"$cli" demo -o demo.quillmere >/dev/null 2>&1 || fail "the demo project could not be written"
[ "$(playhead_of demo.quillmere)" = "0" ] || fail "the demo does not start at frame 0"

"$app" demo.quillmere >app.log 2>&1 &
pid=$!
# This machine's limits are reported once at start-up; the user reads them and goes on.
if limits=$(wait_window 'System Limitations' 10); then
  shot system-limitations
  xdotool windowfocus --sync "$limits" 2>/dev/null || true
  xdotool key Return
fi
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
for _ in $(seq 50); do
  xdotool search --onlyvisible --name 'Quillmere Full Screen' >/dev/null 2>&1 || break
  sleep 0.2
done
if xdotool search --onlyvisible --name 'Quillmere Full Screen' >/dev/null 2>&1; then
  fail "Escape did not leave full screen"
fi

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

key ctrl+q
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not quit"; fi
wait "$pid" || fail "the program ended with an error"
pid=""
echo "desktop program: all steps passed"
