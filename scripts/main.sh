#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the desktop program where a display
# exists; until that program lands, the animation engine benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build_dir="${QM_BUILD_DIR:-build}"
"$build_dir/bench/bench_engine" --benchmark_min_time=0.5
