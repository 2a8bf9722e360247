#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the desktop program where a display
# and the program exist; otherwise, headless, the demo project, one frame of it as a picture and
# the whole show as a movie, rendered off screen by quillmere-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build_dir="${QM_BUILD_DIR:-build}"

cli="$build_dir/src/cli/quillmere-cli"
demo_dir="$build_dir/demo"
mkdir -p "$demo_dir"
"$cli" demo -o "$demo_dir/demo.quillmere"

# With a display the desktop program opens the demo (or the files named on the command line).
desktop="$build_dir/src/app/quillmere"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$desktop" ]; then
  if [ $# -gt 0 ]; then exec "$desktop" "$@"; fi
  exec "$desktop" "$demo_dir/demo.quillmere"
fi

"$cli" frame "$demo_dir/demo.quillmere" --frame 130 --size 720x576 -o "$demo_dir/demo-frame-130.png"
"$cli" render "$demo_dir/demo.quillmere" -o "$demo_dir/demo.mov" --size 720x576 --format 0
echo "Demo project: $demo_dir/demo.quillmere"
echo "Frame 130:    $demo_dir/demo-frame-130.png"
echo "Movie:        $demo_dir/demo.mov (720 x 576, MPEG-4 video, 25 frames per second)"
