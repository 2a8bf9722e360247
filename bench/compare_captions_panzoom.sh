#!/usr/bin/env bash
# A 60-photo show exported at 1080p (mp4v) with captions and pan and zoom, against the same show
# without them: both are photos shown one after another with crossfades. Each round renders both,
# in turns, as fresh quillmere-cli processes; the medians of the rounds and their ratio are shown.
# Usage: bench/compare_captions_panzoom.sh [build-dir] [rounds] [frames-per-photo]
set -euo pipefail

build="${1:-build}"
rounds="${2:-3}"
per="${3:-10}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build quillmere-cli first" >&2; exit 1; }
here="$(cd "$(dirname "$0")/.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Sixty photos: the demo photos, each copied six times under its own name.
mkdir -p "$work/photos"
i=0
for round in 1 2 3 4 5 6; do
  for photo in "$here"/resources/PreviewPhotos/*.jpg; do
    cp "$photo" "$work/photos/$(printf 'photo-%02d' $i) $(basename "$photo")"
    i=$((i + 1))
  done
done

python3 - "$work" "$per" <<'PY'
import glob, os, plistlib, sys
work, per = sys.argv[1], int(sys.argv[2])
photos = sorted(glob.glob(os.path.join(work, "photos", "*.jpg")))
length = per * len(photos)
def item(kind, layer, extra):
    d = {"Type": kind, "Track": 0, "Layer": layer, "Locked": False,
         "Frame": "{{0, %d}, {%d, 23}}" % (0 if layer == 0 else 24, length)}
    d.update(extra)
    return d
def behavior(layer, cls, options):
    b = {"Class": cls}
    b.update(options)
    return item(201, layer, {"Behavior": b})
def project(extras):
    layers = 2 + len(extras)
    items = [item(502, 0, {"MediaFilenames": photos}),
             behavior(1, "QMBehaviorTransition", {"TransitionStyle": 0, "TransitionLength": 4})]
    for n, (cls, options) in enumerate(extras):
        items.append(behavior(2 + n, cls, options))
    return {"FileFormatVersion": 300, "NumberOfTracks": 1,
            "Track 0": {"NumberOfLayers": layers, "LayerTypes": 0, "LayerActive": (1 << layers) - 1,
                        "LayerTitles": ["Photos"] + ["Layer %d" % k for k in range(1, layers)]},
            "Items": items, "CameraPosition": "{0, -0.15, 2.6}"}
with open(os.path.join(work, "plain.quillmere"), "wb") as f:
    plistlib.dump(project([]), f)
with open(os.path.join(work, "effects.quillmere"), "wb") as f:
    plistlib.dump(project([("QMBehaviorPanZoom", {"InTurn": True}), ("QMBehaviorCaption", {})]), f)
PY

frames=$((per * 60))
run() {
  local start end
  start=$(date +%s.%N)
  "$cli" -q render "$work/$1.quillmere" -o "$work/$1.mov" --size 1080p --format 0 --camera main \
    --from 0 --to $((frames - 1)) >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
plain=()
effects=()
for r in $(seq "$rounds"); do
  plain+=("$(run plain)")
  effects+=("$(run effects)")
  echo "round $r: without ${plain[-1]} s, with captions and pan and zoom ${effects[-1]} s" >&2
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
p=$(median "${plain[@]}")
e=$(median "${effects[@]}")
echo "60 photos, $frames frames at 1920x1080 (mp4v): without $p s, with captions and pan and zoom $e s, ratio $(echo "scale=3; $e / $p" | bc)"
