#!/usr/bin/env bash
# Whole-program test of the window's keys under a private X server, as a user meets them: with
# the focus in the folder list the arrows move the playhead (and not the list); after a click on
# the timeline Space starts and stops playback; F11 puts the window on the whole screen and back;
# Help › Keyboard Shortcuts opens its list and Escape closes it. A window manager (openbox) runs,
# as full screen is its business. Skips (77) without xvfb-run, xdotool or openbox. Usage: quillmere_desktop_keys.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

app=$(realpath "$1")
cli=$(realpath "$2")
shots=${3:-${QM_SCREENSHOT_DIR:-}}

for tool in xvfb-run xdotool openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

if [ -z "${QM_INSIDE_XVFB:-}" ]; then
  exec env QM_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$app" "$cli" "$shots"
fi

work=$(mktemp -d)
pid=""
wm=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/Pictures/Trips" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!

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
# Clicks at a fraction of the window's width and height (percent).
click_at() {
  local geometry x y w h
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
"$app" demo.quillmere >app.log 2>&1 &
pid=$!
if limits=$(wait_window 'System Limitations' 10); then
  xdotool windowfocus --sync "$limits" 2>/dev/null || true
  xdotool key Return
fi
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
for _ in $(seq 25); do
  xdotool search --onlyvisible --name 'Keyboard Shortcuts' >/dev/null 2>&1 || break
  sleep 0.2
done
if xdotool search --onlyvisible --name 'Keyboard Shortcuts' >/dev/null 2>&1; then fail "Escape left the list open"; fi

key ctrl+q
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not quit"; fi
wait "$pid" || fail "the program ended with an error"
pid=""
echo "desktop keys: all steps passed"
