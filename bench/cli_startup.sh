#!/usr/bin/env bash
# Start-up of quillmere-cli on a large project: the demo project grown to 1,000 items (its
# animations repeated one show length later, again and again), timed for `info`, `state --frame 0`
# and `frame --frame 0`. Prints the median and the range of the wall-clock times of each.
# Usage: bench/cli_startup.sh [build-dir] [rounds (at least 5)]
set -euo pipefail

build="${1:-build}"
rounds="${2:-7}"
cli="$build/src/cli/quillmere-cli"
[ -x "$cli" ] || { echo "no $cli; build the quillmere-cli target first" >&2; exit 1; }
[ "$rounds" -ge 5 ] || { echo "at least 5 rounds" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" -q demo -o "$work/demo.quillmere"
python3 - "$work/demo.quillmere" "$work/large.quillmere" <<'EOF'
import plistlib, re, sys

with open(sys.argv[1], "rb") as f:
    project = plistlib.load(f)
items = project["Items"]
frame = re.compile(r"\{\{(-?[\d.]+), (-?[\d.]+)\}, \{(-?[\d.]+), (-?[\d.]+)\}\}")

def bounds(item):
    x, y, w, h = (float(v) for v in frame.fullmatch(item["Frame"]).groups())
    return x, y, w, h

# Media items (layer 0) stay; every other item comes again one show length later.
show = max(bounds(i)[0] + bounds(i)[2] for i in items)
repeated = [i for i in items if i["Layer"] != 0]
copy = 1
while len(items) < 1000:
    for item in repeated:
        if len(items) >= 1000:
            break
        x, y, w, h = bounds(item)
        moved = dict(item)
        moved["Frame"] = "{{%g, %g}, {%g, %g}}" % (x + copy * show, y, w, h)
        items.append(moved)
    copy += 1
for item in items:
    if item["Layer"] == 0:
        x, y, w, h = bounds(item)
        item["Frame"] = "{{%g, %g}, {%g, %g}}" % (x, y, copy * show, h)
with open(sys.argv[2], "wb") as f:
    plistlib.dump(project, f, fmt=plistlib.FMT_XML)
EOF
items=$("$cli" -q info "$work/large.quillmere" | awk '/ items$/ { print $1 }')
echo "project of $items items; $rounds rounds each, wall-clock milliseconds"

# Median and range of a command's wall-clock times, one warm-up run first.
measure() {
  local label=$1
  shift
  "$@" >/dev/null 2>&1 || { echo "$label failed" >&2; exit 1; }
  local times=()
  for _ in $(seq "$rounds"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 }
    END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%-22s median %6.0f   min %6d   max %6d\n", label, m, t[1], t[NR] }'
}

measure "info" "$cli" -q info "$work/large.quillmere"
measure "state --frame 0" "$cli" -q state "$work/large.quillmere" --frame 0
measure "frame --frame 0" "$cli" -q frame "$work/large.quillmere" --frame 0 --size 320x240 -o "$work/f.png"
