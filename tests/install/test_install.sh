#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds there: the programs
# (running on the prefix's resources), the .desktop file, the MIME type through the prefix's MIME
# database, the icons, the manual and the man pages.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; fail "cmake --install"; }
rm -f "$prefix.log"
share=$prefix/share

[ -x "$prefix/bin/quillmere-cli" ] || fail "quillmere-cli not installed"
if [ -e "$build/src/app/quillmere" ]; then
  [ -x "$prefix/bin/quillmere" ] || fail "quillmere not installed"
  QT_QPA_PLATFORM=offscreen "$prefix/bin/quillmere" --version | grep -q . || fail "quillmere --version printed nothing"
fi

grep -q '^Exec=quillmere %F$' "$share/applications/quillmere.desktop" || fail ".desktop file"
grep -q '^MimeType=application/x-quillmere;$' "$share/applications/quillmere.desktop" || fail ".desktop MIME type"
# scripts/install-deps.sh installs the validator (desktop-file-utils): without it this check fails.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh installs it)"
desktop-file-validate "$share/applications/quillmere.desktop" || fail "desktop-file-validate"

# The prefix's MIME database alone: no user database, no system one. The file is a real project
# (an empty file reads as plain text whatever its name).
env -u QUILLMERE_RESOURCES "$prefix/bin/quillmere-cli" demo -o "$prefix/x.quillmere" >/dev/null 2>&1
type=$(cd "$prefix" && env -u QUILLMERE_RESOURCES XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$prefix/nohome" \
  XDG_DATA_DIRS="$share" xdg-mime query filetype x.quillmere)
[ "$type" = application/x-quillmere ] || fail "xdg-mime answers '$type'"

for size in 16x16 32x32 48x48 256x256; do
  [ -s "$share/icons/hicolor/$size/apps/quillmere.png" ] || fail "icon $size"
  [ -s "$share/icons/hicolor/$size/mimetypes/application-x-quillmere.png" ] || fail "file icon $size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/quillmere.svg" || fail "scalable icon"
for chapter in 1 2 3 4; do
  head -c 5 "$share/quillmere/resources/User's Manual/Chapter $chapter.pdf" | grep -q '%PDF-' || fail "manual chapter $chapter"
done
for page in quillmere quillmere-cli; do
  [ -s "$share/man/man1/$page.1" ] || fail "man page $page"
  if command -v man >/dev/null; then MANWIDTH=80 man -l "$share/man/man1/$page.1" >/dev/null 2>&1 || fail "man page $page does not format"; fi
done

# The installed command-line program draws the demo from the prefix's resources: without the
# prefix's demo photos it has none.
cd "$prefix"
env -u QUILLMERE_RESOURCES "$prefix/bin/quillmere-cli" demo -o demo.quillmere >/dev/null 2>&1
env -u QUILLMERE_RESOURCES "$prefix/bin/quillmere-cli" frame demo.quillmere --frame 10 --size 64x48 -o f.png >/dev/null 2>&1 \
  || fail "installed quillmere-cli cannot draw the demo"
[ -s f.png ] || fail "no frame drawn"
mv "$share/quillmere/resources/PreviewPhotos" "$prefix/hidden"
if env -u QUILLMERE_RESOURCES "$prefix/bin/quillmere-cli" demo -o demo2.quillmere >/dev/null 2>&1 \
  && env -u QUILLMERE_RESOURCES "$prefix/bin/quillmere-cli" frame demo2.quillmere --frame 10 --size 64x48 -o g.png >/dev/null 2>&1 \
  && cmp -s f.png g.png; then
  fail "the installed program did not read the prefix's resources"
fi
echo "installed tree is complete"
