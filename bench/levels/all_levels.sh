#!/bin/sh
# Every level of every mode played headless by the autopilot, one after
# another on one core, as the level runs test plays them. Prints one line per
# level (simulated seconds, wall seconds, real-time factor) and the total:
# simulated run time over wall time for all of them, and over the processor
# time the runs used (on a shared, loaded machine the wall time also counts
# the waits for a core; the processor time does not).
#
#   bench/levels/all_levels.sh [path/to/farestage] [trace-dir]
#
# With a trace directory each level's trace is kept there as
# <Mode><n>.jsonl, so two builds can be compared trace by trace (cmp or diff
# -r on two such directories). The wall time counts the level run only, not
# the short run that writes its saves.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/release/src/app/farestage}
keep=${2:-}
[ -x "$game" ] || { echo "all_levels.sh: no game at $game (build it in Release first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
[ -n "$keep" ] && mkdir -p "$keep"

now() { date +%s.%N; }
# User plus system seconds of this shell's finished children, into $cpu
# (`times` in the shell itself: a command substitution would ask a subshell).
cpu_now() {
  times > "$work/times"
  cpu=$(tail -n 1 "$work/times" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
}
# The one core the runs share; the first the process may use.
core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[-,].*//')
pin() { if [ -n "$core" ]; then taskset -c "$core" "$@"; else "$@"; fi; }

total_sim=0
total_wall=0
total_cpu=0
failed=0
for entry in City:1:15 Parking:2:26 Impossible:3:10; do
  name=${entry%%:*}
  rest=${entry#*:}
  mode=${rest%%:*}
  count=${rest#*:}
  n=1
  while [ "$n" -le "$count" ]; do
    saves="$work/$name$n.db"
    trace="$work/$name$n.jsonl"
    printf 'prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ %s\nprefs int SelectedLevel %s\nprefs int SelectedVehicle 0\nquit\n' \
      "$mode" "$n" > "$work/setup.scn"
    "$game" --headless --prefs "$saves" --script "$work/setup.scn" > /dev/null 2>&1
    done_event=$(printf 'completemode%02dlevel%02d' "$mode" "$n")
    {
      printf 'wait 2\nautopilot on\ncall PlayerHandler_VX.OnclickStoryLine\n'
      [ "$mode" = 1 ] && [ "$n" = 1 ] && printf 'until show driverbtn 400\nclick Driver1\n'
      printf 'until analytics %s 400\n' "$done_event"
    } > "$work/level.scn"
    start=$(now)
    cpu_now; cpu0=$cpu
    code=0
    pin "$game" --headless --prefs "$saves" --start-scene 2 --script "$work/level.scn" --trace "$trace" \
      > "$work/out.txt" 2>&1 || code=$?
    end=$(now)
    cpu_now; cpu1=$cpu
    sim=$(tail -n 1 "$trace" | sed 's/^{"t":\([0-9.]*\),.*/\1/')
    wall=$(echo "$end - $start" | bc -l)
    printf '%-12s %8.1f s simulated %7.3f s wall %7.0fx%s\n' "$name$n" "$sim" "$wall" \
      "$(echo "$sim / $wall" | bc -l)" "$([ "$code" = 0 ] || echo "  FAILED ($code)")"
    [ "$code" = 0 ] || failed=$((failed + 1))
    total_sim=$(echo "$total_sim + $sim" | bc -l)
    total_wall=$(echo "$total_wall + $wall" | bc -l)
    total_cpu=$(echo "$total_cpu + $cpu1 - $cpu0" | bc -l)
    [ -n "$keep" ] && cp "$trace" "$keep/"
    n=$((n + 1))
  done
done
printf 'all levels: %.1f s simulated in %.2f s wall: %.0fx real time on one core, %d failed\n' \
  "$total_sim" "$total_wall" "$(echo "$total_sim / $total_wall" | bc -l)" "$failed"
printf 'processor time: %.2f s: %.0fx real time per processor second\n' \
  "$total_cpu" "$(echo "$total_sim / $total_cpu" | bc -l)"
[ "$failed" = 0 ]
