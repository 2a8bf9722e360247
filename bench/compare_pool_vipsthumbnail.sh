#!/usr/bin/env bash
# Time of loading 200 camera-sized JPEGs into a texture pool at photo size 512 against
# vipsthumbnail -s 512 over the same files, both with every core busy, measured in one run.
# Usage: bench/compare_pool_vipsthumbnail.sh [build-dir] [repetitions]
set -euo pipefail

build="${1:-build}"
repetitions="${2:-3}"
bench="$build/bench/bench_pool"
[ -x "$bench" ] || { echo "no $bench; build the bench_pool target first" >&2; exit 1; }
command -v vipsthumbnail >/dev/null || { echo "no vipsthumbnail (libvips-tools)" >&2; exit 1; }

# The one-process vipsthumbnail run (about ten times slower) is left to a direct run of the program.
csv="$("$bench" --benchmark_filter='BM_PoolLoad|BM_VipsthumbnailAllCores' --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null)"
median() { echo "$csv" | awk -F, -v name="$1" '$1 ~ name && $1 ~ /_median/ { printf "%.0f", $3 }'; }

pool=$(median BM_PoolLoad)
thumbs=$(median BM_VipsthumbnailAllCores)
[ -n "$pool" ] && [ -n "$thumbs" ] || { echo "benchmark failed:"; echo "$csv"; exit 1; }

echo "median of $repetitions, milliseconds for 200 photos"
printf "%-36s %8s\n" "texture pool, photo size 512" "$pool"
printf "%-36s %8s\n" "vipsthumbnail -s 512, xargs per core" "$thumbs"
awk -v p="$pool" -v t="$thumbs" 'BEGIN { printf "pool / vipsthumbnail (all cores): %.2f\n", p / t }'
