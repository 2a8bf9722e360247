#!/usr/bin/env bash
# Encoding speed of the movie writer against the ffmpeg command on the same 720x576 frames with the
# same codec settings (QuickTime file, track time scale 600, 25 fps, best quality short of lossless).
# The frames go to ffmpeg through a pipe, as raw RGBA rows stored bottom first, like captured frames.
# Usage: bench/compare_ffmpeg_encode.sh [build-dir] [frames]
set -euo pipefail

build="${1:-build}"
frames="${2:-100}"
bench="$build/bench/bench_movie"
[ -x "$bench" ] || { echo "no $bench; build the bench_movie target first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg command" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
raw="$work/frames.rgba"
"$bench" --write-raw-frames "$raw" --frames "$frames"

. "$(dirname "$0")/ffmpeg_reference.sh"

echo "codec  ffmpeg-fps  writer-fps  writer/ffmpeg"
for codec in mp4v avc1; do
  ffmpeg=$(ffmpeg_fps "$codec" "$raw" "$frames" "$work/ffmpeg.mov")
  writer=$(benchmark_fps "$bench" "BM_WriteMovie/$codec")
  ratio=$(awk -v w="$writer" -v f="$ffmpeg" 'BEGIN { printf "%.2f", w / f }')
  printf "%-6s %10s  %10s  %13s\n" "$codec" "$ffmpeg" "$writer" "$ratio"
done
