#!/usr/bin/env bash
# Runs one headless scenario many times at once and checks that every run
# wrote the same trace, byte for byte (the closing summary line aside).
#
#   check_repeatable.sh FARESTAGE RUNS CASE.scn [--setup SETUP.scn] [GAME ARGS...]
#
# The runs are started side by side so that they compete for the machine: a
# completion that reaches the game by a real thread, a wall clock or the
# order of a hash table shows up as one trace that differs. With a setup
# script, the setup runs once against a new saves file and every run starts
# from its own copy of it, so all of them see the same store.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: check_repeatable.sh FARESTAGE RUNS CASE.scn [--setup SETUP.scn] [GAME ARGS...]" >&2
  exit 2
fi
game=$1
runs=$2
caseScript=$3
shift 3
setupScript=
if [ $# -ge 2 ] && [ "$1" = "--setup" ]; then
  setupScript=$2
  shift 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/farestage-repeat.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

if [ -n "$setupScript" ]; then
  mkdir -p "$work/setup"
  if ! "$game" --headless --prefs "$work/setup/saves.db" --script "$setupScript" --trace "$work/setup.jsonl" \
      >/dev/null; then
    echo "check_repeatable: the setup script $setupScript failed" >&2
    exit 1
  fi
  [ -s "$work/setup/saves.db" ] || { echo "check_repeatable: the setup made no saves file" >&2; exit 1; }
fi

pids=()
for i in $(seq 1 "$runs"); do
  prefsArgs=()
  if [ -n "$setupScript" ]; then
    mkdir -p "$work/run$i"
    cp "$work/setup/saves.db" "$work/run$i/saves.db"
    prefsArgs=(--prefs "$work/run$i/saves.db")
  fi
  "$game" --headless "${prefsArgs[@]}" --script "$caseScript" --trace "$work/trace$i.jsonl" "$@" \
    >/dev/null 2>"$work/err$i.txt" &
  pids+=($!)
done
failed=0
for i in $(seq 1 "$runs"); do
  if ! wait "${pids[$((i - 1))]}"; then
    echo "check_repeatable: run $i failed:" >&2
    cat "$work/err$i.txt" >&2
    failed=1
  fi
done

for i in $(seq 1 "$runs"); do
  grep -v '"kind":"summary"' "$work/trace$i.jsonl" >"$work/body$i.jsonl" || true
done
[ -s "$work/body1.jsonl" ] || { echo "check_repeatable: run 1 wrote no trace" >&2; exit 1; }
for i in $(seq 2 "$runs"); do
  if ! cmp -s "$work/body1.jsonl" "$work/body$i.jsonl"; then
    echo "check_repeatable: the trace of run $i differs from run 1's:" >&2
    diff "$work/body1.jsonl" "$work/body$i.jsonl" | head -20 >&2 || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "check_repeatable: $runs runs, one trace of $(wc -l <"$work/body1.jsonl") lines"
exit "$failed"
