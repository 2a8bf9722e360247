#!/usr/bin/env bash
# Whole-program test of the desktop program as a screen reader and a user meet it, under a private
# X server and accessibility bus: a project stored with its split opens as stored, the switches
# answer the accessibility toggle, the memory button reads its figure, a click on an item shows
# the inspector, and 30 frames per second chosen in the preferences moves Alt+Right 30 frames.
# Skips (77) when xvfb-run, xdotool, dbus-run-session, the AT-SPI bus or pyatspi is missing.
# Usage: quillmere_accessibility.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

here=$(dirname "$(realpath "$0")")
launcher=/usr/libexec/at-spi-bus-launcher
source "$here/x_harness.sh"
xh_arguments "$@"
shots=${shots:--} # the driver's word for none

xh_require xvfb-run xdotool dbus-run-session import
if [ ! -x "$launcher" ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: the AT-SPI bus or python3-pyatspi is not installed"
  exit 77
fi
xh_enter_xvfb --dbus 1280x1024 "$app" "$cli" "$shots"
xh_begin
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

"$launcher" --launch-immediately >bus.log 2>&1 &
xh_own $!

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

start demo.quillmere
dismiss_limitations 10

/usr/bin/python3 "$here/quillmere_accessibility.py" "$cli" "$work/demo.quillmere" 420 "$shots" \
  || fail "the program did not do what its accessibility tree and keys ask"
echo "accessibility: all steps passed"
