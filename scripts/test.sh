#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite.
# With --sanitize: builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $QM_BUILD_DIR) and runs every test with leak checking.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
./scripts/install-deps.sh
./scripts/check-format.sh
./scripts/check-layers.py
export QT_QPA_PLATFORM=offscreen
if [ "$sanitize" -eq 1 ]; then
  export QM_BUILD_DIR="${QM_BUILD_DIR:-build-sanitize}"
  ./scripts/build.sh -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF
  # Leaks of the graphics driver's own allocations are suppressed, nothing else.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
else
  ./scripts/build.sh
fi
build_dir="${QM_BUILD_DIR:-build}"
runner=()
# Without a session bus, libdbus (reached by Qt under X) leaks what its failed autolaunch
# allocated; a desktop has a bus, so the tests get one.
if [ "$sanitize" -eq 1 ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  runner=(dbus-run-session --)
fi
# LeakSanitizer's tracer now and then crashes while it stops the threads of a process that ends
# ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error") after its test has
# passed; such a test runs once more. A leak or any other report shows again and fails.
again=()
[ "$sanitize" -eq 1 ] && again=(--repeat until-pass:2)
"${runner[@]}" ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600 "${again[@]}" "$@"
