#!/usr/bin/env bash
# Runs one end-to-end case of the whole game headless.
#
#   run_case.sh FARESTAGE TRACE_DIR CASE.scn [--setup SETUP.scn] [GAME ARGS...]
#
# Without a setup script the case starts from a fresh store in memory, as a
# first run of the game does. With one, the setup script first runs against a
# new, empty saves file, and the case then runs against the same file (so its
# prefs are what a player who had got that far would have). GAME ARGS (for
# example --start-scene 2) go to the case's run only. The traces are kept in
# TRACE_DIR, named after the case, so a failure can be read afterwards; the
# case passes when the game exits 0.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: run_case.sh FARESTAGE TRACE_DIR CASE.scn [--setup SETUP.scn] [GAME ARGS...]" >&2
  exit 2
fi
game=$1
traceDir=$2
caseScript=$3
shift 3
setupScript=
if [ $# -ge 2 ] && [ "$1" = "--setup" ]; then
  setupScript=$2
  shift 2
fi

name=$(basename "$caseScript" .scn)
mkdir -p "$traceDir"
work=$(mktemp -d "${TMPDIR:-/tmp}/farestage-e2e-$name.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

prefsArgs=()
if [ -n "$setupScript" ]; then
  prefsArgs=(--prefs "$work/saves.db")
  if ! "$game" --headless "${prefsArgs[@]}" --script "$setupScript" --trace "$traceDir/$name.setup.jsonl"; then
    echo "run_case: the setup script $setupScript failed" >&2
    exit 1
  fi
fi

status=0
"$game" --headless "${prefsArgs[@]}" --script "$caseScript" --trace "$traceDir/$name.jsonl" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  # The failing command and its reason are the trace's last lines.
  echo "run_case: $name exited $status; last trace lines ($traceDir/$name.jsonl):" >&2
  grep -v '"kind":"sound"' "$traceDir/$name.jsonl" | tail -25 >&2 || true
fi
exit "$status"
