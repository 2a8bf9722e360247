#!/usr/bin/env bash
# Whole-program test of media files that would block whoever reads them: a project (made by
# quillmere-cli make from a photo, two movies and music) whose movies are then a FIFO no one
# writes to and a device, and whose soundtrack a FIFO held open by a writer that never writes.
# The program opens the project, plays it for five seconds (told once that the soundtrack cannot
# be read) and quits on Ctrl+Q, and the process ends within 30 seconds (a hang check: a program
# waiting on such a file never ends). Skips (77) without xvfb-run, xdotool, ffmpeg or ImageMagick.
# Usage: quillmere_blocking_files.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool ffmpeg convert
xh_enter_xvfb 1600x1000 "$app" "$cli" "$shots"
xh_begin
xh_settings DontDisplaySystemLimitations=true

mkdir media
convert -size 320x240 xc:skyblue -fill navy -draw "circle 160,120 160,40" media/photo.jpg
ffmpeg -loglevel error -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v mpeg4 media/clip.mov \
  || fail "no test movie"
cp media/clip.mov media/second.mov
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=6 -ac 2 music.flac || fail "no test sound"
"$cli" make media/photo.jpg media/clip.mov media/second.mov --music music.flac -o show.quillmere >/dev/null 2>&1 \
  || fail "quillmere-cli make wrote no project"
grep -q 'second.mov' show.quillmere || fail "the made project has no movies"
grep -q 'music.flac' show.quillmere || fail "the made project has no music"

# The same names, now FIFOs; a second movie named like one is a device.
rm media/clip.mov media/second.mov music.flac
mkfifo media/clip.mov music.flac
ln -s /dev/zero media/second.mov
sleep infinity >music.flac &
xh_own $!

start show.quillmere
window=$(wait_window 'show.quillmere' 30) || fail "no document window appeared"
sleep 2
# Played: the soundtrack cannot be read, which the user is told once, and the show plays on
# without it.
key space
alert=$(wait_window 'Soundtrack Missing' 15) || fail "playing told nothing of the unreadable soundtrack"
shot blocking-files-soundtrack-alert
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key Return
sleep 5
key space
sleep 1
shot blocking-files-played
kill -0 "$pid" 2>/dev/null || fail "the program ended before it was asked to quit"

key ctrl+q
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  shot blocking-files-hang
  fail "the program did not end within 30 seconds of Ctrl+Q"
fi
wait "$pid" || fail "the program ended with an error"
pid=""
echo "blocking files: the program opened the project, played it and quit"
