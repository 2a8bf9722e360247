# Sourced by the comparison scripts: the ffmpeg command's encoding speed on raw 720x576 RGBA frames
# stored bottom row first, with the movie writer's settings (QuickTime file, track time scale 600,
# 25 fps, best quality short of lossless), and the rate a Google Benchmark reports.

declare -A ffmpeg_codec_options=(
  [mp4v]="-c:v mpeg4 -pix_fmt yuv420p -q:v 1 -qmin 1"
  [avc1]="-c:v libx264 -pix_fmt yuv420p -preset medium -crf 1"
)

# ffmpeg_fps CODEC RAW-FILE FRAMES OUT.mov: frames per second of the ffmpeg command.
ffmpeg_fps() {
  local start end
  start=$(date +%s.%N)
  ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s 720x576 -r 25 -i - -vf vflip \
      ${ffmpeg_codec_options[$1]} -threads 0 -colorspace smpte170m -color_range tv \
      -video_track_timescale 600 -f mov "$4" < "$2"
  end=$(date +%s.%N)
  awk -v n="$3" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", n / (b - a) }'
}

# benchmark_fps PROGRAM NAME: the "fps" counter of benchmark NAME.
benchmark_fps() {
  "$1" --benchmark_filter="$2" --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null \
    | awk -F, -v name="$2" '$1 ~ name { printf "%.1f", $NF + 0 }'
}
