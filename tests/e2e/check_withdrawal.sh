#!/usr/bin/env bash
# Withdrawn consent holds: a run accepts the privacy terms, plays, withdraws
# consent in the settings and plays on (privacy/withdraw.scn); a second run
# on the same saves starts again (privacy/restart.scn).
#
#   check_withdrawal.sh FARESTAGE TRACE_DIR
#
# Passes when both scripts hold and the traces and the events file show that
#   - events were recorded before the withdrawal and none after it, in the
#     trace and in analytics.jsonl beside the saves;
#   - the next start records nothing before the player accepts again.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: check_withdrawal.sh FARESTAGE TRACE_DIR" >&2
  exit 2
fi
game=$1
traceDir=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$traceDir"
work=$(mktemp -d "${TMPDIR:-/tmp}/farestage-withdrawal.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
first=$traceDir/privacy_withdraw.jsonl
second=$traceDir/privacy_restart.jsonl

fail() {
  echo "check_withdrawal: $*" >&2
  exit 1
}

for run in withdraw restart; do
  trace=$traceDir/privacy_$run.jsonl
  if ! "$game" --headless --prefs "$work/saves.db" --script "$here/privacy/$run.scn" --trace "$trace"; then
    grep -v '"kind":"sound"' "$trace" | tail -20 >&2 || true
    fail "privacy/$run.scn failed"
  fi
  [ "$run" = withdraw ] && cp "$work/analytics.jsonl" "$work/after_first_run.jsonl"
done

# Line number of the first trace line matching a pattern (0 when none).
first_line() { grep -n -m1 -- "$2" "$1" | cut -d: -f1 || true; }

accepted=$(first_line "$first" '"kind":"prefs","name":"IsPrivacyAccepted","value":"Yes"')
[ -n "$accepted" ] || fail "the first run never accepted"
# The gate writes "No" on a fresh store before the accept; the withdrawal is
# the "No" after the "Yes".
withdrawal=$(awk -v from="$accepted" 'NR > from && /"kind":"prefs","name":"IsPrivacyAccepted","value":"No"/ { print NR; exit }' "$first")
[ -n "$withdrawal" ] || fail "no withdrawal in $first"

before=$(head -n "$withdrawal" "$first" | grep -c '"kind":"analytics"' || true)
after=$(tail -n +"$withdrawal" "$first" | grep -c '"kind":"analytics"' || true)
[ "$before" -gt 0 ] || fail "nothing was recorded before the withdrawal"
[ "$after" -eq 0 ] || fail "$after analytics events after the withdrawal: $(tail -n +"$withdrawal" "$first" | grep '"kind":"analytics"' | head -3)"
# The second half of the run did reach the level, so it had events to send.
tail -n +"$withdrawal" "$first" | grep -q '"kind":"scene","name":"PlayScene"' || fail "the run did not play on after the withdrawal"

fileEvents=$(wc -l <"$work/after_first_run.jsonl")
[ "$fileEvents" -eq "$before" ] || fail "analytics.jsonl holds $fileEvents events, the trace showed $before before the withdrawal"

reaccepted=$(first_line "$second" '"kind":"prefs","name":"IsPrivacyAccepted","value":"Yes"')
[ -n "$reaccepted" ] || fail "the second run never accepted"
early=$(head -n "$reaccepted" "$second" | grep -c '"kind":"analytics"' || true)
[ "$early" -eq 0 ] || fail "$early analytics events before the player accepted again"

echo "check_withdrawal: $before events before the withdrawal, none after; the gate asked again"
