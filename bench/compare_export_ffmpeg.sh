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

. "$(dirname "$0")/ffmpeg_reference.sh"

echo "codec  ffmpeg-fps  export-fps  encode-only-fps  ffmpeg/export"
for codec in mp4v avc1; do
  ffmpeg=$(ffmpeg_fps "$codec" "$raw" "$frames" "$work/ffmpeg.mov")
  export_fps=$(benchmark_fps "$bench" "BM_ExportMovie/$codec")
  encode_fps=$(benchmark_fps "$bench" "BM_EncodeOnly/$codec")
  ratio=$(awk -v e="$export_fps" -v f="$ffmpeg" 'BEGIN { printf "%.2f", f / e }')
  printf "%-6s %10s  %10s  %15s  %13s\n" "$codec" "$ffmpeg" "$export_fps" "$encode_fps" "$ratio"
done
