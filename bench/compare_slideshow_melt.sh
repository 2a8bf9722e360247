#!/usr/bin/env bash
# A plain dissolve slideshow rendered by quillmere-cli against melt (MLT) making the same show:
# 100 photos of 24 MP, 15 frames each with dissolves of 5 frames, 1080p at 25 fps, H.264 at
# crf 18 (preset medium) in both. Our show is `quillmere-cli make --style classic-slideshow
# --seconds 0.6`, whose slides also pan and zoom slowly; melt's is each photo for 20 frames,
# mixed into the next over 5 (luma). Each round runs every program once, in turns, as fresh
# processes; the medians of the rounds are shown: wall seconds, CPU seconds (user + system) and
# peak resident memory. melt comes from Debian's melt package, installed for this benchmark.
# Usage: bench/compare_slideshow_melt.sh [build-dir] [rounds] [earlier-build-dir] [photos]
set -euo pipefail

build="${1:-build}"
rounds="${2:-3}"
earlier="${3:-}"
count="${4:-100}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build the quillmere-cli target first" >&2; exit 1; }
[ -z "$earlier" ] || [ -x "$earlier/src/cli/quillmere-cli" ] || { echo "no $earlier/src/cli/quillmere-cli" >&2; exit 1; }
for tool in melt vips; do
  command -v "$tool" >/dev/null || { echo "no $tool (Debian packages melt, libvips-tools)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ten camera-like 6000x4000 JPEGs, linked until there are enough.
mkdir -p "$work/originals" "$work/photos"
vips gaussnoise "$work/r.v" 6000 4000 --mean 128 --sigma 90
vips gaussnoise "$work/g.v" 6000 4000 --mean 110 --sigma 70
vips gaussnoise "$work/b.v" 6000 4000 --mean 150 --sigma 80
vips bandjoin "$work/r.v $work/g.v $work/b.v" "$work/rgb.v"
vips gaussblur "$work/rgb.v" "$work/base.v" 3
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips linear "$work/base.v" "$work/t.v" "1 0.$((7 + i % 3)) 1.1" "$((i * 4)) 0 -$i"
  vips cast "$work/t.v" "$work/c.v" uchar
  vips jpegsave "$work/c.v" "$work/originals/camera$i.jpg" --Q 92
done
rm -f "$work"/*.v
for i in $(seq 0 $((count - 1))); do
  ln -s "$work/originals/camera$((i % 10)).jpg" "$work/photos/$(printf 'photo%03d.jpg' "$i")"
done

"$cli" make "$work/photos" --style classic-slideshow --seconds 0.6 --sort name -o "$work/show.quillmere" >/dev/null 2>&1
melt_args=()
for photo in "$work"/photos/photo*.jpg; do
  melt_args+=("$photo" out=19)
  [ "${#melt_args[@]}" -gt 2 ] && melt_args+=(-mix 5 -mixer luma)
done

# measure NAME COMMAND...: appends "wall cpu kb" of the command to $work/NAME.
measure() {
  local name="$1"
  shift
  /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" >/dev/null 2>"$work/err" \
    || { echo "failed: $*" >&2; tail -5 "$work/err" >&2; exit 1; }
  awk '{ printf "%s %.1f %s\n", $1, $2 + $3, $4 }' "$work/time" >>"$work/$name"
}
quillmere() { # CLI
  measure "$2" "$1" render "$work/show.quillmere" -o "$work/ours.mov" --size 1080p --format 1 --quality high -q
}
melt_show() {
  measure melt melt -silent -profile atsc_1080p_25 "${melt_args[@]}" \
    -consumer "avformat:$work/melt.mp4" vcodec=libx264 crf=18 preset=medium an=1 threads=0
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }

for round in $(seq 1 "$rounds"); do
  quillmere "$cli" ours
  melt_show
  [ -z "$earlier" ] || quillmere "$earlier/src/cli/quillmere-cli" earlier
  echo "round $round: ours $(tail -1 "$work/ours"), melt $(tail -1 "$work/melt")${earlier:+, earlier $(tail -1 "$work/earlier")} (wall s, CPU s, KB)" >&2
done

echo "$count photos of 6000x4000, 1080p25 H.264 crf 18, medians of $rounds rounds on $(nproc) cores"
printf "%-28s %9s %9s %9s\n" "" "wall s" "CPU s" "peak MB"
for name in ours melt ${earlier:+earlier}; do
  printf "%-28s %9s %9s %9s\n" "$name" "$(column_median "$name" 1)" "$(column_median "$name" 2)" \
    "$(($(column_median "$name" 3 | cut -d. -f1) / 1024))"
done
awk -v a="$(column_median ours 1)" -v b="$(column_median melt 1)" -v c="$(column_median ours 2)" \
  -v d="$(column_median melt 2)" -v e="$(column_median ours 3)" -v f="$(column_median melt 3)" \
  'BEGIN { printf "ours / melt: wall %.2f, CPU %.2f, peak memory %.2f\n", a / b, c / d, e / f }'
