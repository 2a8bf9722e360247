#!/usr/bin/env bash
# Making a show in one step, from the command to the saved project: `quillmere-cli make` over a
# folder of 200 camera photos with three minutes of music, on two cores (taskset), with the beat
# cache empty (beats found, the first time) and then full (the second time). Prints the median and
# the range of the wall-clock times of each. The goal is under 3 s with beat detection.
# Usage: bench/make_show.sh [build-dir] [rounds (at least 3)]
set -euo pipefail

build="${1:-build}"
rounds="${2:-5}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build the quillmere-cli target first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "the ffmpeg command makes the music" >&2; exit 1; }
command -v vips >/dev/null || { echo "the vips command makes the photos" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"
# 24-megapixel JPEGs with EXIF dates, as a camera writes them (the maker reads their headers only).
vips black "$work/base.v" 6000 4000 --bands 3
vips draw_circle "$work/base.v" 128 3000 2000 1500 --fill 2>/dev/null || true
vips jpegsave "$work/base.v" "$work/base.jpg" --Q 85
for i in $(seq -w 1 200); do cp "$work/base.jpg" "$work/photos/IMG_$i.jpg"; done
# Three minutes of a beat at 124 per minute over a chord.
ffmpeg -loglevel error -y -f lavfi -i "aevalsrc=exprs='0.15*sin(2*PI*220*t)+0.1*sin(2*PI*277*t)+0.8*exp(-mod(t\,60/124)*40)*sin(2*PI*90*t)':s=48000:d=180" \
  -c:a libmp3lame -b:a 192k "$work/music.mp3" 2>/dev/null \
  || ffmpeg -loglevel error -y -f lavfi -i "aevalsrc=exprs='0.15*sin(2*PI*220*t)+0.8*exp(-mod(t\,60/124)*40)*sin(2*PI*90*t)':s=48000:d=180" "$work/music.wav"
music="$work/music.mp3"; [ -f "$music" ] || music="$work/music.wav"

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0,1)
median() { sort -n | awk '{ a[NR] = $1 } END { printf "median %.3f s (%.3f to %.3f)", a[int((NR + 1) / 2)], a[1], a[NR] }'; }
cold=()
warm=()
for r in $(seq 1 "$rounds"); do
  rm -rf "$work/cache"
  for pass in cold warm; do
    start=$(date +%s.%N)
    XDG_CACHE_HOME="$work/cache" "${pin[@]}" "$cli" -q make "$work/photos" --music "$music" \
      --style classic-slideshow -o "$work/show.quillmere" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ "$pass" = cold ]; then cold+=("$t"); else warm+=("$t"); fi
  done
done
echo "make, 200 photos, 3 min of music, 2 cores:"
echo "  beats found:  $(printf '%s\n' "${cold[@]}" | median)"
echo "  beats cached: $(printf '%s\n' "${warm[@]}" | median)"
"$cli" info "$work/show.quillmere" | head -3
