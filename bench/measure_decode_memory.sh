#!/usr/bin/env bash
# What decoding one 6000x4000 picture of each kind for a texture of 512 holds (the rise of a
# fresh process's peak resident memory, libraries' code pages included) against the decode
# queue's estimate, which decides how many pictures decode at once within its budget.
# Usage: bench/measure_decode_memory.sh [build-dir]
set -euo pipefail
build="${1:-build}"
program="$build/bench/decode_memory"
[ -x "$program" ] || { echo "no $program; build the decode_memory target first" >&2; exit 1; }
command -v vips >/dev/null || { echo "no vips (libvips-tools)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A camera-like picture: smooth noise in three colours.
vips gaussnoise "$work/r.v" 6000 4000 --mean 128 --sigma 90
vips gaussnoise "$work/g.v" 6000 4000 --mean 110 --sigma 70
vips gaussnoise "$work/b.v" 6000 4000 --mean 150 --sigma 80
vips bandjoin "$work/r.v $work/g.v $work/b.v" "$work/rgb.v"
vips gaussblur "$work/rgb.v" "$work/blur.v" 3
vips cast "$work/blur.v" "$work/c.v" uchar
vips bandjoin_const "$work/c.v" "$work/alpha.v" 200
vips linear "$work/c.v" "$work/l16.v" 257 0
vips cast "$work/l16.v" "$work/c16.v" ushort
vips copy "$work/c16.v" "$work/rgb16.v" --interpretation rgb16

vips copy "$work/c.v" "$work/colour.png[compression=1]"
vips copy "$work/rgb16.v" "$work/colour-16.png[compression=1]"
vips copy "$work/alpha.v" "$work/alpha.png[compression=1]"
vips copy "$work/c.v" "$work/interlaced.png[compression=1,interlace]"
vips copy "$work/c.v" "$work/strips.tif"
vips copy "$work/c.v" "$work/lzw.tif[compression=lzw]"
vips copy "$work/c.v" "$work/tiles.tif[tile]"
vips copy "$work/rgb16.v" "$work/colour-16.tif"
vips copy "$work/alpha.v" "$work/alpha.tif"
vips copy "$work/c.v" "$work/photo.webp[Q=90]"
rm -f "$work"/*.v

printf "%-16s %8s %10s %12s\n" picture ms "held MB" "estimate MB"
for file in colour.png colour-16.png alpha.png interlaced.png strips.tif lzw.tif tiles.tif colour-16.tif \
  alpha.tif photo.webp; do
  line=$("$program" "$work/$file" 512)
  echo "$line" | awk -v name="$file" '{ printf "%-16s %8s %10.1f %12.1f\n", name, $5, $7 / 1024, $9 / 1024 }'
done
