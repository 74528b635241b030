#!/usr/bin/env bash
# Runs one headless scenario twice, once with the game's models and once from
# a copy of its data without them (the level builders then draw plain shapes),
# and checks that both runs wrote the same trace, byte for byte (the closing
# summary line aside): the models are drawn only, and must not change what
# the game does.
#
#   check_decoration.sh FARESTAGE ASSETS_DIR CASE.scn [GAME ARGS...]
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: check_decoration.sh FARESTAGE ASSETS_DIR CASE.scn [GAME ARGS...]" >&2
  exit 2
fi
game=$1
assets=$2
caseScript=$3
shift 3
[ -d "$assets/models" ] || { echo "check_decoration: $assets has no models folder" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/farestage-decoration.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/plain"
for entry in "$assets"/*; do
  [ "$(basename "$entry")" = models ] && continue
  cp -r "$entry" "$work/plain/"
done

FARESTAGE_ASSETS="$assets" "$game" --headless --script "$caseScript" --trace "$work/models.jsonl" "$@" \
  >/dev/null 2>"$work/models.err" || { echo "check_decoration: the run with models failed:" >&2; cat "$work/models.err" >&2; exit 1; }
FARESTAGE_ASSETS="$work/plain" "$game" --headless --script "$caseScript" --trace "$work/plain.jsonl" "$@" \
  >/dev/null 2>"$work/plain.err" || { echo "check_decoration: the run without models failed:" >&2; cat "$work/plain.err" >&2; exit 1; }

grep -v '"kind":"summary"' "$work/models.jsonl" >"$work/a.jsonl" || true
grep -v '"kind":"summary"' "$work/plain.jsonl" >"$work/b.jsonl" || true
[ -s "$work/a.jsonl" ] || { echo "check_decoration: no trace was written" >&2; exit 1; }
if ! cmp -s "$work/a.jsonl" "$work/b.jsonl"; then
  echo "check_decoration: the models change the trace:" >&2
  diff "$work/a.jsonl" "$work/b.jsonl" | head -20 >&2 || true
  exit 1
fi
echo "check_decoration: one trace of $(wc -l <"$work/a.jsonl") lines with and without models"
