#!/usr/bin/env bash
# The demo at 1080p in "MPEG-4 for the web", at each quality: size, bit rate and render time.
# Usage: bench/measure_web_quality.sh BUILD_DIR
set -euo pipefail
cli="${1:?build folder}/src/cli/quillmere-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$cli" demo -o "$work/demo.quillmere" >/dev/null
for quality in maximum high normal; do
  start=$(date +%s.%N)
  "$cli" render "$work/demo.quillmere" -o "$work/$quality.mp4" --format 5 --size 1080p --quality "$quality" 2>/dev/null >/dev/null
  end=$(date +%s.%N)
  bytes=$(stat -c %s "$work/$quality.mp4")
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$quality.mp4")
  awk -v q="$quality" -v b="$bytes" -v s="$seconds" -v t0="$start" -v t1="$end" \
    'BEGIN { printf "%-8s %9d bytes %6.2f Mbit/s  rendered in %.1f s\n", q, b, b * 8 / s / 1e6, t1 - t0 }'
done
