#!/usr/bin/env bash
# Export speed against encoding alone, as whole processes: `quillmere-cli render` of the demo
# project at 720x576 (start-up, photos, engine, scene view, read-back, conversion and encoding)
# beside the ffmpeg command encoding the very frames the export draws, fed through a pipe, with the
# writer's codec settings (QuickTime file, track time scale 600, 25 fps, best quality short of
# lossless). Each round runs every program once per codec, in turns; the medians of the rounds are
# shown. The goal is an export within 1.1x of the ffmpeg command.
# Usage: bench/compare_export_ffmpeg.sh [build-dir] [rounds] [earlier-build-dir]
# An earlier build (of another commit) is timed in the same rounds, for before and after.
set -euo pipefail

build="${1:-build}"
rounds="${2:-5}"
earlier="${3:-}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build the quillmere-cli target first" >&2; exit 1; }
[ -z "$earlier" ] || [ -x "$earlier/src/cli/quillmere-cli" ] || { echo "no $earlier/src/cli/quillmere-cli" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg command" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$cli" demo -o "$work/demo.quillmere" >/dev/null
# The export's frames, losslessly, as the raw RGBA rows bottom first that a capture holds.
"$cli" render "$work/demo.quillmere" -o "$work/frames.mov" --size 720x576 --format 4 >/dev/null 2>&1
ffmpeg -loglevel error -y -i "$work/frames.mov" -vf vflip -f rawvideo -pix_fmt rgba "$work/frames.rgba"
frames=$(($(stat -c %s "$work/frames.rgba") / (720 * 576 * 4)))
rm -f "$work/frames.mov"

. "$(dirname "$0")/ffmpeg_reference.sh"

seconds() { # COMMAND...: wall seconds of the command
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
render() { # CLI TAG
  "$1" render "$work/demo.quillmere" -o "$work/export.mov" --size 720x576 --format "$2"
}
ffmpeg_pipe() { # CODEC
  cat "$work/frames.rgba" | ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s 720x576 -r 25 -i - \
    -vf vflip ${ffmpeg_codec_options[$1]} -threads 0 -colorspace smpte170m -color_range tv \
    -video_track_timescale 600 -f mov "$work/ffmpeg.mov"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A tags=([mp4v]=0 [avc1]=1)
for round in $(seq 1 "$rounds"); do
  for codec in mp4v avc1; do
    seconds ffmpeg_pipe "$codec" >>"$work/ffmpeg.$codec"
    seconds render "$cli" "${tags[$codec]}" >>"$work/export.$codec"
    [ -z "$earlier" ] || seconds render "$earlier/src/cli/quillmere-cli" "${tags[$codec]}" >>"$work/earlier.$codec"
  done
  echo "round $round done" >&2
done

echo "$frames frames at 720x576 on $(nproc) cores, medians of $rounds rounds, seconds"
header="codec  ffmpeg-pipe  export  export/ffmpeg"
[ -z "$earlier" ] || header="$header  earlier  earlier/ffmpeg"
echo "$header"
for codec in mp4v avc1; do
  f=$(median <"$work/ffmpeg.$codec")
  e=$(median <"$work/export.$codec")
  line=$(awk -v c="$codec" -v f="$f" -v e="$e" 'BEGIN { printf "%-6s %11.3f  %6.3f  %13.2f", c, f, e, e / f }')
  if [ -n "$earlier" ]; then
    b=$(median <"$work/earlier.$codec")
    line="$line$(awk -v f="$f" -v b="$b" 'BEGIN { printf "  %7.3f  %14.2f", b, b / f }')"
  fi
  echo "$line"
done
