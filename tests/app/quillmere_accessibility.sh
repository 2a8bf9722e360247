#!/usr/bin/env bash
# Whole-program test of the desktop program as a screen reader and a user meet it, under a private
# X server and accessibility bus: a project stored with its split opens as stored, the switches
# answer the accessibility toggle, the memory button reads its figure, a click on an item shows
# the inspector, and 30 frames per second chosen in the preferences moves Alt+Right 30 frames.
# Skips (77) when xvfb-run, xdotool, dbus-run-session, the AT-SPI bus or pyatspi is missing.
# Usage: quillmere_accessibility.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

app=$(realpath "$1")
cli=$(realpath "$2")
shots=${3:-${QM_SCREENSHOT_DIR:--}}
here=$(dirname "$(realpath "$0")")
launcher=/usr/libexec/at-spi-bus-launcher

for tool in xvfb-run xdotool dbus-run-session import; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if [ ! -x "$launcher" ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: the AT-SPI bus or python3-pyatspi is not installed"
  exit 77
fi

if [ -z "${QM_INSIDE_XVFB:-}" ]; then
  exec env QM_INSIDE_XVFB=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$app" "$cli" "$shots"
fi

work=$(mktemp -d)
pid=""
bus=""
cleanup() {
  for p in $pid $bus; do
    if kill -0 "$p" 2>/dev/null; then kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run LP_NUM_THREADS=${LP_NUM_THREADS:-2} QT_QPA_PLATFORM=xcb
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

fail() {
  echo "FAILED: $*" >&2
  [ -f app.log ] && sed 's/^/  app: /' app.log >&2
  exit 1
}

"$launcher" --launch-immediately >bus.log 2>&1 &
bus=$!

# The demo, stored with a split of 420 in a 1024 × 768 window.
"$cli" demo -o demo.quillmere >/dev/null 2>&1 || fail "the demo project could not be written"
/usr/bin/python3 - <<'PY' || fail "the project could not be prepared"
import plistlib
with open("demo.quillmere", "rb") as f:
    project = plistlib.load(f)
project["TopHeight"] = 420.0
project["WindowFrame"] = "{{0, 0}, {1024, 768}}"
with open("demo.quillmere", "wb") as f:
    plistlib.dump(project, f)
PY

"$app" demo.quillmere >app.log 2>&1 &
pid=$!
for _ in $(seq 50); do
  limits=$(xdotool search --onlyvisible --name 'System Limitations' 2>/dev/null | tail -1 || true)
  [ -n "$limits" ] && break
  sleep 0.2
done
if [ -n "$limits" ]; then
  xdotool windowfocus --sync "$limits" 2>/dev/null || true
  xdotool key Return
fi

/usr/bin/python3 "$here/quillmere_accessibility.py" "$cli" "$work/demo.quillmere" 420 "$shots" \
  || fail "the program did not do what its accessibility tree and keys ask"
echo "accessibility: all steps passed"
