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

declare -A options=(
  [mp4v]="-c:v mpeg4 -pix_fmt yuv420p -q:v 1 -qmin 1"
  [avc1]="-c:v libx264 -pix_fmt yuv420p -preset medium -crf 1"
)

now() { date +%s.%N; }

echo "codec  ffmpeg-fps  writer-fps  writer/ffmpeg"
for codec in mp4v avc1; do
  start=$(now)
  cat "$raw" | ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s 720x576 -r 25 -i - -vf vflip \
      ${options[$codec]} -threads 0 -colorspace smpte170m -color_range tv \
      -video_track_timescale 600 -f mov "$work/ffmpeg.mov"
  end=$(now)
  ffmpeg_fps=$(awk -v n="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", n / (b - a) }')
  writer_fps=$("$bench" --benchmark_filter="BM_WriteMovie/$codec" --benchmark_min_time=2 \
      --benchmark_format=csv 2>/dev/null | awk -F, '/BM_WriteMovie/ { printf "%.1f", $NF + 0 }')
  ratio=$(awk -v w="$writer_fps" -v f="$ffmpeg_fps" 'BEGIN { printf "%.2f", w / f }')
  printf "%-6s %10s  %10s  %13s\n" "$codec" "$ffmpeg_fps" "$writer_fps" "$ratio"
done
