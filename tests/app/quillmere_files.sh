#!/usr/bin/env bash
# Whole-program test of the desktop program's files under a private X server, driven as a user
# would: a project with music exports through File › Export with its sound (ffprobe finds the
# audio stream); an edit is autosaved, the program is killed (-9), the next start offers the
# recovery and the saved file then holds the edit; Ctrl+S on a never-saved document opens the
# Save As dialogue, which proposes "Untitled.quillmere"; after a restart File › Open Recent still
# lists that file and opens it, telling that the music it names is not beside it. Skips (77) when
# xvfb-run, xdotool, ffmpeg or ffprobe is missing.
# Usage: quillmere_files.sh QUILLMERE QUILLMERE-CLI [SCREENSHOT-DIR]
set -euo pipefail

source "$(dirname "$(realpath "$0")")/x_harness.sh"
xh_arguments "$@"

xh_require xvfb-run xdotool ffmpeg ffprobe
xh_enter_xvfb 1600x1000 "$app" "$cli" "$shots"
xh_begin
mkdir -p "$HOME/Documents"
# The limitations alert is the subject of another test; autosaves every two seconds here.
xh_settings DontDisplaySystemLimitations=true AutosaveIntervalSeconds=2

# --- A project with music, exported through the dialogue.
"$cli" demo -o demo.quillmere >/dev/null 2>&1 || fail "the demo project could not be written"
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=12 -ac 2 tone.flac || fail "no test sound"
# The music as Add Music… stores it: a file name beside the project.
sed -i '0,/<dict>/s//<dict>\n\t<key>SoundtrackFiles<\/key>\n\t<array><string>tone.flac<\/string><\/array>/' demo.quillmere
"$cli" info demo.quillmere >/dev/null 2>&1 || fail "the project with music does not read"
cp demo.quillmere original.quillmere

start demo.quillmere
window=$(wait_window 'demo.quillmere' 30) || fail "no document window appeared"
sleep 1
key ctrl+e
dialog=$(wait_window 'Export' 15) || fail "no export dialogue appeared"
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
shot export-dialogue
xdotool type --delay 5 "$work/show.mov"
xdotool key Return
sleep 1.5
shot export-progress
finished=$(wait_window 'Export Finished' 120) || fail "no closing message after the export"
[ -s show.mov ] || fail "the export wrote no movie"
shot export-finished
xdotool windowfocus --sync "$finished" 2>/dev/null || true
xdotool key Return
sleep 0.5
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 show.mov | sort | tr '\n' ' ')
echo "exported streams: $streams"
case "$streams" in *audio*) ;; *) fail "the exported movie has no sound (streams: $streams)" ;; esac

# --- An edit, autosaved, then the program is killed.
window=$(wait_window 'demo.quillmere' 10) || fail "the document window went away"
before=$(count_of demo.quillmere items)
# The demo's "Cylinder" item on the arrangement layer (the project stores a 1024 × 768 window).
xdotool mousemove --window "$window" 245 625 click 1
sleep 0.5
key Delete
sleep 0.5
xdotool getwindowname "$window" | grep -q '\*' || fail "Delete on the selected item made no edit"
for _ in $(seq 50); do
  ls "$XDG_CONFIG_HOME"/Quillmere/Autosave/*.quillmere >/dev/null 2>&1 && break
  sleep 0.2
done
ls "$XDG_CONFIG_HOME"/Quillmere/Autosave/*.quillmere >/dev/null 2>&1 || fail "no autosave was written"
cmp -s demo.quillmere original.quillmere || fail "the autosave wrote over the user's file"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""

start
alert=$(wait_window 'Recover unsaved changes' 30) || fail "the next start offered no recovery"
sleep 0.5
shot recovery-offered
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key Return
window=$(wait_window 'demo.quillmere' 30) || fail "the recovered document has no window"
sleep 1
xdotool getwindowname "$window" | grep -q '\*' || fail "the recovered document does not show as edited"
key ctrl+s
sleep 1
after=$(count_of demo.quillmere items)
echo "items before the edit: $before, after recovering it: $after"
[ "$after" = "$((before - 1))" ] || fail "the recovered edit is not in the saved file ($before, then $after)"
quit_program
[ -z "$(ls -A "$XDG_CONFIG_HOME/Quillmere/Autosave" 2>/dev/null)" ] || fail "autosaves are left after a clean quit"

# --- Ctrl+S on a document that was never saved: an untitled document with items, as a recovery
# of a never-saved show leaves it (its program has ended).
true &
ended=$!
wait "$ended"
cp original.quillmere "$XDG_CONFIG_HOME/Quillmere/Autosave/$ended-1.quillmere"
: >"$XDG_CONFIG_HOME/Quillmere/Autosave/$ended-1.origin"
start
alert=$(wait_window 'Recover unsaved changes' 30) || fail "the untitled autosave was not offered"
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key Return
window=$(wait_window 'Untitled' 30) || fail "the recovered untitled document has no window"
sleep 1
key ctrl+s
saveas=$(wait_window 'Save As' 15) || fail "Ctrl+S on a never-saved document opened no Save As dialogue"
sleep 0.5
shot save-as-untitled
# The proposed name, as it stands, in the proposed folder.
xdotool windowfocus --sync "$saveas" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do
  [ -s "$HOME/Documents/Untitled.quillmere" ] && break
  sleep 0.2
done
[ -s "$HOME/Documents/Untitled.quillmere" ] || fail "the Save As dialogue did not propose Documents/Untitled.quillmere"
quit_program

# --- After a restart, Open Recent still lists the file.
start
window=$(wait_window 'Untitled — Quillmere' 30) || fail "no new window after the restart"
sleep 1
key alt+f
sleep 0.5
key r
sleep 0.5
shot open-recent
key Return
wait_window 'Untitled.quillmere' 30 >/dev/null || fail "Open Recent did not list and open the saved file after a restart"
# Its music is named as "tone.flac" beside the project, which is now in Documents, where there is
# none: the opened project says so, and Escape goes on without it.
alert=$(wait_window 'Error Importing Files' 15) || fail "the project's missing music was not told"
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key Escape
wait_window_gone 'Error Importing Files' 25 || fail "Escape did not close the alert about the missing music"
quit_program
echo "desktop files: all steps passed"
