#!/usr/bin/env bash
# The README's recipe for rendering on many machines, with GNU parallel's local slots: four
# pieces rendered by scripts/render-on-many.sh and joined equal one render, frame for frame.
# Usage: test_render_parallel.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
command -v parallel >/dev/null || { echo "GNU parallel is missing: run scripts/install-deps.sh" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen QUILLMERE_CLI="$build/src/cli/quillmere-cli"
# parallel wants a writable home for its notes.
export HOME="$work"
mkdir -p "$work/my show"
project="$work/my show/demo.quillmere"
"$QUILLMERE_CLI" demo -o "$project" >/dev/null

bash "$source/scripts/render-on-many.sh" "$project" "$work/my show/joined.mov" 4 "2/:" -- --format 4 --size 96x64 \
  2>"$work/parallel.log" || { cat "$work/parallel.log" >&2; exit 1; }
"$QUILLMERE_CLI" render "$project" -o "$work/single.mov" --format 4 --size 96x64 2>/dev/null >/dev/null

frames() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#' | awk -F, '{ print $NF }'; }
frames "$work/my show/joined.mov" >"$work/joined.md5"
frames "$work/single.mov" >"$work/single.md5"
count=$(wc -l <"$work/single.md5")
[ "$count" -gt 100 ] || { echo "the single render has only $count frames" >&2; exit 1; }
if ! cmp -s "$work/joined.md5" "$work/single.md5"; then
  echo "joined pieces differ from the single render:" >&2
  diff "$work/joined.md5" "$work/single.md5" | head >&2
  exit 1
fi
if ls "$work/my show/"*.part* >/dev/null 2>&1; then
  echo "pieces were left behind" >&2
  exit 1
fi
echo "1 passed, 0 failed"
