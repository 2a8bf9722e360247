#!/usr/bin/env bash
# quillmere-cli runs where no desktop is installed: it must need no widget library. Fails naming
# each one the program needs, directly or through the libraries it needs.
set -euo pipefail
program=$1
needed=$(ldd "$program" | awk '{print $1}')
[ -n "$needed" ] || { echo "FAIL: ldd lists nothing for $program" >&2; exit 1; }
bad=$(grep -E '^libQt6(Widgets|OpenGLWidgets|PrintSupport|Multimedia|MultimediaWidgets)\.so' <<<"$needed" || true)
if [ -n "$bad" ]; then
  echo "FAIL: $program needs widget libraries:" >&2
  echo "$bad" >&2
  exit 1
fi
grep -q '^libQt6Core\.so' <<<"$needed" || { echo "FAIL: $program does not even need Qt Core: wrong file?" >&2; exit 1; }
echo "$program needs no widget library"
