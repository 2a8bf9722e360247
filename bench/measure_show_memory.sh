#!/usr/bin/env bash
# Peak memory of rendering a large show: N photos (1,000 by default) at photo size 2048, made by
# `quillmere-cli make --style classic-slideshow` and rendered at 1080p for 1,500 frames (or the
# show's length, if shorter), with the time and the peak resident memory of the whole process.
# The goal is under 4 GB for 1,000 photos. Ten generated 4000x3000 JPEGs are linked N times.
# Usage: bench/measure_show_memory.sh [build-dir] [photos] [earlier-build-dir]
set -euo pipefail

build="${1:-build}"
count="${2:-1000}"
earlier="${3:-}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build the quillmere-cli target first" >&2; exit 1; }
command -v vips >/dev/null || { echo "no vips (libvips-tools)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/originals" "$work/photos"
vips gaussnoise "$work/r.v" 4000 3000 --mean 128 --sigma 90
vips gaussnoise "$work/g.v" 4000 3000 --mean 110 --sigma 70
vips bandjoin "$work/r.v $work/g.v $work/r.v" "$work/rgb.v"
vips gaussblur "$work/rgb.v" "$work/base.v" 3
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips linear "$work/base.v" "$work/t.v" "1 0.$((7 + i % 3)) 1.1" "$((i * 4)) 0 -$i"
  vips cast "$work/t.v" "$work/c.v" uchar
  vips jpegsave "$work/c.v" "$work/originals/camera$i.jpg" --Q 90
done
rm -f "$work"/*.v
for i in $(seq 0 $((count - 1))); do
  ln -s "$work/originals/camera$((i % 10)).jpg" "$work/photos/$(printf 'photo%04d.jpg' "$i")"
done
"$cli" make "$work/photos" --style classic-slideshow --seconds 0.6 --sort name -o "$work/show.quillmere" >/dev/null 2>&1
# Photo size 2048: the project's texture size.
sed -i '/<key>TextureSize<\/key>/{n;s/<integer>[0-9]*<\/integer>/<integer>2048<\/integer>/}' "$work/show.quillmere"
grep -A1 '<key>TextureSize</key>' "$work/show.quillmere" | grep -q 2048 || { echo "no TextureSize in the project" >&2; exit 1; }

run() { # CLI NAME
  /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$1" render "$work/show.quillmere" -o "$work/show.mov" \
    --size 1080p --format 1 --quality high --from 0 --to 1499 -q >/dev/null 2>"$work/err" \
    || { echo "$2: render failed" >&2; tail -5 "$work/err" >&2; return 0; }
  awk -v name="$2" -v n="$count" '{ printf "%-10s %d photos at 2048: %8.1f s wall %8.1f s CPU %8d MB peak (%.1f MB a photo)\n",
    name, n, $1, $2 + $3, $4 / 1024, $4 / 1024 / n }' "$work/time"
}
run "$cli" ours
[ -z "$earlier" ] || run "$earlier/src/cli/quillmere-cli" earlier
