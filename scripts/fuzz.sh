#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $QM_FUZZ_BUILD_DIR) and runs one of
# them for the given number of seconds on its corpus, seeded from the test fixtures:
#   ./scripts/fuzz.sh property_list|project|library_description|picture|movie|jpeg_eighth|show_style SECONDS [libFuzzer options]
# Findings land in build-fuzz/findings/TARGET/ (crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  sed -n '2,5p' "$0" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
./scripts/install-deps.sh
build_dir="${QM_FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" -j "${QM_JOBS:-$(nproc)}" --target "fuzz_$target"
./scripts/fuzz-seeds.sh "$build_dir" "$target"

corpus="$build_dir/corpus/$target"
findings="$build_dir/findings/$target"
mkdir -p "$findings"
export QT_QPA_PLATFORM=offscreen
# Leaks of the graphics driver and one of ImageMagick are none of ours (fuzz/lsan-fuzz.supp);
# everything else is a finding.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-fuzz.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# libvips's worker threads ("libvips worker") come and go while pictures decode; a leak check
# after each input catches one now and then as it exits, its record reachable from nowhere for a
# moment. The picture target checks for leaks once, when the run ends, where every leak of the
# whole run still shows.
per_input=()
[ "$target" = picture ] && per_input=(-detect_leaks=0)
exec "$build_dir/fuzz/fuzz_$target" "${per_input[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -max_len=262144 -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus"
