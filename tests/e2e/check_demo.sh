#!/usr/bin/env bash
# Runs `farestage --demo` and checks its account: the run exits 0, tells that
# city level 3 was completed and that level 4 started, and is readable text,
# not the JSON of the trace.
set -uo pipefail
game=$1
out=$(mktemp "${TMPDIR:-/tmp}/farestage-demo.XXXXXX")
trap 'rm -f -- "$out"' EXIT
"$game" --demo >"$out"
status=$?
cat "$out"
fail() { echo "check_demo: $1" >&2; exit 1; }
[ "$status" -eq 0 ] || fail "the demo exited $status"
grep -q "level 3 of mode 1 complete" "$out" || fail "the account does not tell the completion of level 3"
grep -q "level 4 of mode 1 started" "$out" || fail "the account does not tell the start of level 4"
grep -qE '^[[:space:]]*\{|"kind":' "$out" && fail "the account holds raw JSON"
lines=$(wc -l <"$out")
[ "$lines" -ge 10 ] && [ "$lines" -le 80 ] || fail "the account has $lines lines; a short account is expected"
exit 0
