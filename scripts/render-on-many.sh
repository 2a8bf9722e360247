#!/usr/bin/env bash
# Renders a project on many machines with GNU parallel and joins the pieces into one movie.
#   scripts/render-on-many.sh PROJECT OUT PIECES [SSHLOGINS] [-- RENDER OPTIONS...]
# SSHLOGINS is GNU parallel's --sshlogin list, as in "4/:,8/render1,8/render2" (":" is this
# machine, "4/" the jobs a machine runs at once); by default every piece runs here. The project
# and its pictures must lie at the same path on every machine (shared storage), and each machine
# needs quillmere-cli on its PATH (or QUILLMERE_CLI set to it); the pieces come back into the
# folder of OUT, at the same path on the machines.
set -euo pipefail
project="${1:?project}"
out="${2:?output movie}"
pieces="${3:?number of pieces}"
logins="${4:-:}"
shift $(( $# >= 4 ? 4 : $# ))
[ "${1:-}" = "--" ] && shift
cli="${QUILLMERE_CLI:-quillmere-cli}"
suffix="${out##*.}"
stem="${out%.*}"

seq 1 "$pieces" | parallel -q --halt now,fail=1 --sshlogin "$logins" \
  "$cli" render "$project" --chunk "{}/$pieces" -o "$stem.part{}.$suffix" "$@"
mapfile -t parts < <(for k in $(seq 1 "$pieces"); do echo "$stem.part$k.$suffix"; done)
"$cli" join "${parts[@]}" -o "$out"
rm -f "${parts[@]}"
