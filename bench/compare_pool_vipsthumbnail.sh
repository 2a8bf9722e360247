#!/usr/bin/env bash
# Importing 200 camera-sized JPEGs into a texture pool at photo size 512 against vipsthumbnail -s 512
# over the same files, both with every core busy. Each round runs both once, in turns, as fresh
# processes; the medians of the rounds are shown: time, and peak resident memory (the pool's whole
# process; the largest single vipsthumbnail process).
# The photos: $QM_BENCH_PHOTOS (for instance /usr/share/backgrounds, whose wallpapers are
# progressive), else ten generated camera-like 6000x4000 JPEGs, baseline as cameras write them,
# half with full chroma and half with chroma halved both ways; originals of 3000 pixels or more on
# the long side are linked until there are 200.
# QM_BENCH_KIND=png (or tif, webp) generates and imports ten 6000x4000 pictures of that kind
# instead; QM_BENCH_PHOTO_SIZE sets the photo size (512 by default) on both sides.
# Usage: bench/compare_pool_vipsthumbnail.sh [build-dir] [rounds] [earlier-build-dir]
# An earlier build (of another commit, with `bench_pool --load-once`) is measured in the same
# rounds, for before and after.
set -euo pipefail

build="${1:-build}"
rounds="${2:-5}"
earlier="${3:-}"
bench="$build/bench/bench_pool"
[ -x "$bench" ] || { echo "no $bench; build the bench_pool target first" >&2; exit 1; }
[ -z "$earlier" ] || [ -x "$earlier/bench/bench_pool" ] || { echo "no $earlier/bench/bench_pool" >&2; exit 1; }
for tool in vipsthumbnail vipsheader vips; do
  command -v "$tool" >/dev/null || { echo "no $tool (libvips-tools)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
kind="${QM_BENCH_KIND:-jpg}"
size="${QM_BENCH_PHOTO_SIZE:-512}"
export QM_BENCH_KIND="$kind" QM_BENCH_PHOTO_SIZE="$size"

source_dir="${QM_BENCH_PHOTOS:-}"
large_originals() {
  local f w h
  for f in "$1"/*."$kind" "$1"/*.JPG "$1"/*.jpeg; do
    [ -f "$f" ] || continue
    w=$(vipsheader -f width "$f" 2>/dev/null) || continue
    h=$(vipsheader -f height "$f" 2>/dev/null) || continue
    [ "$w" -ge 3000 ] || [ "$h" -ge 3000 ] && echo "$f"
  done
  return 0
}
originals=()
[ -z "$source_dir" ] || mapfile -t originals < <(large_originals "$source_dir" | sort)
if [ "${#originals[@]}" -eq 0 ]; then
  # Camera-like pictures: smooth noise in three colours, as a sensor's picture compresses.
  echo "no large pictures${source_dir:+ in $source_dir}: generating ten $kind of 6000x4000" >&2
  mkdir -p "$work/generated"
  vips gaussnoise "$work/r.v" 6000 4000 --mean 128 --sigma 90
  vips gaussnoise "$work/g.v" 6000 4000 --mean 110 --sigma 70
  vips gaussnoise "$work/b.v" 6000 4000 --mean 150 --sigma 80
  vips bandjoin "$work/r.v $work/g.v $work/b.v" "$work/rgb.v"
  vips gaussblur "$work/rgb.v" "$work/base.v" 3
  for i in 0 1 2 3 4 5 6 7 8 9; do
    vips linear "$work/base.v" "$work/t.v" "1 0.$((7 + i % 3)) 1.1" "$((i * 4)) 0 -$i"
    vips cast "$work/t.v" "$work/c.v" uchar
    chroma=(--subsample-mode off)
    [ $((i % 2)) -eq 1 ] && chroma=(--subsample-mode on)
    case "$kind" in
      jpg) vips jpegsave "$work/c.v" "$work/generated/camera$i.jpg" --Q 92 "${chroma[@]}" ;;
      *) vips copy "$work/c.v" "$work/generated/camera$i.$kind" ;;
    esac
  done
  rm -f "$work"/*.v
  source_dir="$work/generated"
  mapfile -t originals < <(large_originals "$source_dir" | sort)
fi

photos="$work/photos"
mkdir -p "$photos" "$work/thumbs"
for i in $(seq 0 199); do
  ln -s "${originals[$((i % ${#originals[@]}))]}" "$photos/$(printf "photo%03d.$kind" "$i")"
done
cores=$(nproc)
per_process=$(((200 + cores - 1) / cores))

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/pool_ms"; : >"$work/pool_kb"; : >"$work/vips_ms"; : >"$work/vips_kb"
: >"$work/earlier_ms"; : >"$work/earlier_kb"
load_once() { # PROGRAM MS-FILE KB-FILE
  local line
  line=$(QM_BENCH_PHOTOS="$photos" "$1" --load-once 2>/dev/null) || { echo "failed: $1 --load-once" >&2; exit 1; }
  echo "$line" | awk '{ print $6 }' >>"$2"
  echo "$line" | awk '{ print $8 }' >>"$3"
}
for round in $(seq 1 "$rounds"); do
  load_once "$bench" "$work/pool_ms" "$work/pool_kb"
  [ -z "$earlier" ] || load_once "$earlier/bench/bench_pool" "$work/earlier_ms" "$work/earlier_kb"

  : >"$work/peaks"
  start=$(date +%s.%N)
  (cd "$photos" && ls photo*."$kind" | xargs -P "$cores" -n "$per_process" \
    /usr/bin/time -a -o "$work/peaks" -f %M vipsthumbnail -s "$size" -o "$work/thumbs/%s.v")
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }' >>"$work/vips_ms"
  sort -n "$work/peaks" | tail -1 >>"$work/vips_kb"
  echo "round $round: pool $(tail -1 "$work/pool_ms") ms $(tail -1 "$work/pool_kb") KB," \
    "vipsthumbnail $(tail -1 "$work/vips_ms") ms" >&2
done

pool_ms=$(median <"$work/pool_ms")
pool_kb=$(median <"$work/pool_kb")
vips_ms=$(median <"$work/vips_ms")
vips_kb=$(median <"$work/vips_kb")
echo "200 $kind photos (${#originals[@]} originals${QM_BENCH_PHOTOS:+ from $QM_BENCH_PHOTOS}) on $cores cores, medians of $rounds rounds"
printf "%-40s %8s ms %8s MB peak\n" "texture pool, photo size $size" "$pool_ms" "$((pool_kb / 1024))"
printf "%-40s %8s ms %8s MB peak (largest process)\n" "vipsthumbnail -s $size, xargs per core" "$vips_ms" "$((vips_kb / 1024))"
if [ -n "$earlier" ]; then
  earlier_ms=$(median <"$work/earlier_ms")
  earlier_kb=$(median <"$work/earlier_kb")
  printf "%-40s %8s ms %8s MB peak\n" "texture pool, earlier build" "$earlier_ms" "$((earlier_kb / 1024))"
  awk -v p="$earlier_ms" -v t="$vips_ms" 'BEGIN { printf "earlier pool / vipsthumbnail: %.2f\n", p / t }'
fi
awk -v p="$pool_ms" -v t="$vips_ms" 'BEGIN { printf "pool / vipsthumbnail: %.2f\n", p / t }'
