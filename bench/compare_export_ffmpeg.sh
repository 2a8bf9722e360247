#!/usr/bin/env bash
# Export speed against encoding alone: the export of a moving scene at 720x576 (engine, scene view,
# read-back and writer) beside the ffmpeg command encoding the very frames the export drew, from a
# pipe, with the writer's codec settings (QuickTime file, track time scale 600, 25 fps, best
# quality short of lossless). The goal is an export within 1.3x of encoding alone.
# Usage: bench/compare_export_ffmpeg.sh [build-dir] [frames]
set -euo pipefail

build="${1:-build}"
frames="${2:-50}"
bench="$build/bench/bench_export"
[ -x "$bench" ] || { echo "no $bench; build the bench_export target first" >&2; exit 1; }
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

echo "codec  ffmpeg-fps  export-fps  encode-only-fps  ffmpeg/export"
for codec in mp4v avc1; do
  start=$(now)
  ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s 720x576 -r 25 -i - -vf vflip \
      ${options[$codec]} -threads 0 -colorspace smpte170m -color_range tv \
      -video_track_timescale 600 -f mov "$work/ffmpeg.mov" < "$raw"
  end=$(now)
  ffmpeg_fps=$(awk -v n="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", n / (b - a) }')
  fps_of() {
    "$bench" --benchmark_filter="$1" --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null \
      | awk -F, -v name="$1" '$1 ~ name { printf "%.1f", $NF + 0 }'
  }
  export_fps=$(fps_of "BM_ExportMovie/$codec")
  encode_fps=$(fps_of "BM_EncodeOnly/$codec")
  ratio=$(awk -v e="$export_fps" -v f="$ffmpeg_fps" 'BEGIN { printf "%.2f", f / e }')
  printf "%-6s %10s  %10s  %15s  %13s\n" "$codec" "$ffmpeg_fps" "$export_fps" "$encode_fps" "$ratio"
done
