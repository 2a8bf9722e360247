#!/usr/bin/env bash
# Whole-program test of a project whose photos were moved, under a private X server with a window
# manager: the photos of the project lie in folder A, which is then renamed B. Opening the project
# shows one alert listing the missing files; Locate… opens a folder dialogue, where B is chosen;
# the alert does not come again, the window shows the project as edited, and once saved the
# project names the photos in B and its track holds all of them again. Skips (77) without
# xvfb-run, xdotool, openbox or ImageMagick.
# Usage: quillmere_missing.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

app=$(realpath "$1")
cli=$(realpath "$2")
shots=${3:-${QM_SCREENSHOT_DIR:-}}

for tool in xvfb-run xdotool openbox convert; do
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
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quillmere" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The limitations alert is the subject of another test.
printf '[General]\nDontDisplaySystemLimitations=true\n' >"$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"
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
# The objects on the photos' track, as the saved project gives them.
photos_loaded() {
  "$cli" info show.quillmere 2>/dev/null | sed -n 's/^Track 0 .*, \([0-9]*\) objects$/\1/p'
}

mkdir A
for i in 1 2 3 4 5; do convert -size 160x120 "xc:hsl($((i * 60)),80%,50%)" "A/photo $i.jpg"; done
"$cli" make A -o show.quillmere >/dev/null 2>&1 || fail "quillmere-cli make wrote no project"
[ "$(photos_loaded)" = 5 ] || fail "the made project does not hold the five photos"
mv A B
[ "$(photos_loaded)" = 0 ] || fail "the moved photos still load from A"

"$app" show.quillmere >app.log 2>&1 &
pid=$!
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
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+s
sleep 1.5
grep -q "$work/A/" show.quillmere && fail "the saved project still names photos in A"
[ "$(grep -c "<string>$work/B/photo [1-5].jpg</string>" show.quillmere)" = 5 ] \
  || fail "the saved project does not name the five photos in B"
[ "$(photos_loaded)" = 5 ] || fail "the saved project's track does not load the five photos from B"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not quit"; fi
wait "$pid" || fail "the program ended with an error"
pid=""
echo "desktop missing photos: all steps passed"
