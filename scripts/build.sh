#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QM_BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QM_BUILD_DIR:-build}"
# Paths relative to the checkout, so that ccache hits from any clone or worktree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$build_dir" "$@"
fi
# QM_JOBS limits the parallel compile jobs (several builds sharing one machine).
cmake --build "$build_dir" -j "${QM_JOBS:-$(nproc)}"
