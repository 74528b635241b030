#!/bin/sh
# The start of a headless level run: `farestage --headless --start-scene 2`
# with a script that quits at once, so from exec through the data, the level
# scene's build and its first frame to the exit. Runs it RUNS times (default
# 40) on one core and prints the median and the fastest wall time in ms, and
# with a second program the same for it, the two taking turns run by run so
# that a machine whose speed swings weighs on both alike.
#
#   bench/scenes/headless_start.sh [path/to/farestage [path/to/baseline]]
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/release/src/app/farestage}
base=${2:-}
runs=${RUNS:-40}
for program in "$game" $base; do
  [ -x "$program" ] || { echo "headless_start.sh: no program at $program" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[-,].*//')
pin() { if [ -n "$core" ]; then taskset -c "$core" "$@"; else "$@"; fi; }

# A parking level, as most of the 51 are.
printf 'prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ 2\nprefs int SelectedLevel 8\nprefs int SelectedVehicle 0\nquit\n' \
  > "$work/setup.scn"
printf 'quit\n' > "$work/quit.scn"
"$game" --headless --prefs "$work/saves.db" --script "$work/setup.scn" > /dev/null 2>&1

# One run of $1, its wall time in microseconds appended to $2.
run() {
  start=$(date +%s%N)
  pin "$1" --headless --prefs "$work/saves.db" --start-scene 2 --script "$work/quit.scn" > /dev/null 2>&1 ||
    { echo "headless_start.sh: $1 failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 )) >> "$2"
}

i=0
while [ "$i" -lt "$runs" ]; do
  run "$game" "$work/game.us"
  [ -n "$base" ] && run "$base" "$work/base.us"
  i=$((i + 1))
done

report() {
  sort -n "$2" | awk -v name="$1" '{ t[NR] = $1 } END {
    printf "%-60s median %6.1f ms  fastest %6.1f ms  (%d runs)\n", name, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, NR }'
}
report "$game" "$work/game.us"
[ -n "$base" ] && report "$base" "$work/base.us"
exit 0
