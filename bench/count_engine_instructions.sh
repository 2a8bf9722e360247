#!/usr/bin/env bash
# Instructions per warmed-up engine frame, counted by callgrind (repeatable on a loaded machine,
# unlike wall time). Usage: bench/count_engine_instructions.sh [build dir] [benchmark name]
set -euo pipefail
build="${1:-build}"
name="${2:-BM_EngineFrameStep}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$out/cg" --toggle-collect='*computeMeasuredFrame*' \
  "$build/bench/bench_engine" --benchmark_filter="^${name}\$" --benchmark_min_time=0.2 >/dev/null 2>"$out/log"
total=$(grep -E '^summary:|^totals:' "$out/cg" | head -1 | awk '{print $2}')
# Calls from the measured function into the engine, one per frame.
calls=$(awk '/^fn=/ { caller = ($0 ~ /computeMeasuredFrame/) } \
  caller && /^cfn=/ { engine = ($0 ~ /animateGroups/) } \
  caller && engine && /^calls=/ { split($0, a, "[= ]"); n += a[2]; engine = 0 } END { print n }' "$out/cg")
echo "$name: $total instructions in $calls frames: $((total / calls)) per frame"
