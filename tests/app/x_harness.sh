# shellcheck shell=bash disable=SC2154  # app, cli, shots and window are the calling script's
# The shared X-server harness of the whole-program tests, sourced by each script in this folder:
#   source "$(dirname "$(realpath "$0")")/x_harness.sh"
#   xh_arguments "$@"                      # QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
#   xh_require xvfb-run xdotool ...        # skips (77) when a tool is missing
#   xh_enter_xvfb 1600x1000 "$@"           # runs this script again under its own X server
#   xh_begin                               # private home, clean-up on exit, cd into it
#   xh_start_wm                            # openbox, where a test needs a window manager
#   start FILE...; window=$(wait_window 'NAME' 30) || fail "..."; key ctrl+s; shot NAME; quit_program
# The program's process is $pid (start sets it); its output goes to app1.log, app2.log, ...
# $shots, when not empty, names the folder the screenshots go to.

# The script's arguments, QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR], as $app, $cli and $shots;
# without a third, the screenshots go to $QM_SCREENSHOT_DIR (none when that is empty too).
xh_arguments() {
  app=$(realpath "$1")
  cli=$(realpath "$2")
  shots=${3:-${QM_SCREENSHOT_DIR:-}}
}

# Skips the test (exit 77) when one of the tools is not installed.
xh_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# Runs the calling script again with the same arguments under a private X server of the given
# size (WIDTHxHEIGHT, 24 bits), unless it already runs there. With --dbus first, on a private
# session bus too.
xh_enter_xvfb() {
  local bus=()
  if [ "$1" = --dbus ]; then
    bus=(dbus-run-session --)
    shift
  fi
  local size=$1
  shift
  if [ -z "${QM_INSIDE_XVFB:-}" ]; then
    exec env QM_INSIDE_XVFB=1 "${bus[@]}" xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$@"
  fi
}

pid=""
xh_owned=()
runs=0

# Keeps a helper process (window manager, bus) to be ended with the test.
xh_own() {
  xh_owned+=("$1")
}

xh_cleanup() {
  local p
  for p in $pid "${xh_owned[@]}"; do
    if kill -0 "$p" 2>/dev/null; then kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}

# A private home and runtime folder in a fresh folder $work, removed on exit, which becomes the
# current folder. The program draws through Xlib on this server.
xh_begin() {
  work=$(mktemp -d)
  trap xh_cleanup EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run LP_NUM_THREADS=${LP_NUM_THREADS:-2}
  export QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cd "$work" || exit 1
}

# The program's settings file holds these lines (KEY=value) of [General] and nothing else.
xh_settings() {
  mkdir -p "$XDG_CONFIG_HOME/Quillmere"
  printf '[General]\n' >"$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"
  printf '%s\n' "$@" >>"$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"
}

xh_start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  xh_own $!
}

# Ends the test as failed, with what the program wrote.
fail() {
  local log
  echo "FAILED: $*" >&2
  for log in app*.log; do [ -f "$log" ] && sed "s/^/  $log: /" "$log" >&2; done
  exit 1
}

# A screenshot of the whole screen as $shots/NAME.png, when screenshots are asked for.
shot() {
  if [ -n "$shots" ] && [ "$shots" != - ] && command -v import >/dev/null; then
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
  fi
}

# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  return 1
}

# Waits up to $2 tries of 0.2 s for no visible window to match $1; fails when one is left.
wait_window_gone() {
  for _ in $(seq "$2"); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# Presses keys in the document window $window.
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

# Starts the program on the arguments in the background.
start() {
  # Counted apart: a redirection of a command in the background is expanded in its own process.
  runs=$((runs + 1))
  "$app" "$@" >"app$runs.log" 2>&1 &
  pid=$!
}

# This machine's limits are reported once at start-up; the user reads them and goes on. Waits
# up to $1 seconds for the alert; with a second argument, screenshots it under that name.
dismiss_limitations() {
  local limits
  if limits=$(wait_window 'System Limitations' "$1"); then
    [ -n "${2:-}" ] && shot "$2"
    xdotool windowfocus --sync "$limits" 2>/dev/null || true
    xdotool key Return
  fi
}

# Quits with Ctrl+Q; fails unless the program ends, and ends well.
quit_program() {
  key ctrl+q
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then fail "the program did not quit"; fi
  wait "$pid" || fail "the program ended with an error"
  pid=""
}

# The saved playhead of project $1, as quillmere-cli info reads it.
playhead_of() {
  "$cli" info "$1" 2>/dev/null | sed -n 's/.*playhead \([0-9]*\).*/\1/p'
}

# The count on quillmere-cli info's line "N $2" for project $1 (items, tracks).
count_of() {
  "$cli" info "$1" 2>/dev/null | sed -n "s/^\([0-9]*\) $2\$/\1/p"
}
