#!/bin/sh
# The frame budget in a 1280x720 window under Xvfb with Mesa's llvmpipe:
# the heaviest levels (city 15 at night, parking 26, and city 12, night and
# rain) in play at quality 1 and 2, with LP_NUM_THREADS=2, 4 and unlimited,
# and how long a level takes to load. Prints one line per run, then the
# ratios within this run (machines and their load differ; ratios between
# runs of one script are what compare). Beside the wall time, cpu_ms is the
# processor time the whole process (the rasteriser's threads included) spent
# a frame: on a machine others share it moves far less than the wall time.
#
#   [CORES=LIST] bench/window/frame_budget.sh [path/to/farestage] [frames]
#
# CORES pins the game to those processors (taskset -c LIST): pick quiet ones.
#
# Every run steps 1/60 s a frame (--fixed-step), so each shows the same
# moments whatever the speed: the story-line button at frame 60, the bus in
# play from frame 700 (intro and countdown over), frames 721 to the end
# measured on the wall clock. "load_ms" is the first frame of a fresh start
# in the level scene: building the level and drawing it once, shaders
# compiled on first use included.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/release/src/app/farestage}
frames=${2:-1320}
[ -x "$game" ] || { echo "frame_budget.sh: no game at $game (build it in Release first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "frame_budget.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 2; }

. "$here/bench/window/xvfb.sh"
start_xvfb frame_budget.sh 400 499

report=60
skip=12   # reports before frame 721
saves() {  # saves FILE MODE LEVEL SETTING
  printf 'prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ %s\nprefs int SelectedLevel %s\nprefs int SelectedVehicle 0\nprefs int QualitySetting %s\nquit\n' \
    "$2" "$3" "$4" > "$work/setup.scn"
  rm -f "$1"
  "$game" --headless --prefs "$1" --script "$work/setup.scn" >/dev/null
}
pin=
[ -n "${CORES:-}" ] && pin="taskset -c $CORES"
run() {  # run THREADS ARGS...: the game's stdout; THREADS "all" leaves Mesa's default
  threads=$1
  shift
  if [ "$threads" = all ]; then
    DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 $pin "$game" "$@" 2>/dev/null
  else
    DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=$threads $pin "$game" "$@" 2>/dev/null
  fi
}

echo "cores=$(nproc) pinned=${CORES:-no} size=1280x720 renderer=llvmpipe frames=721-$frames load=$(cut -d' ' -f1-3 /proc/loadavg)"
results="$work/results"
: > "$results"
for threads in 2 4 all; do
  for level in "1 15" "2 26" "1 12"; do
    set -- $level
    mode=$1 number=$2
    for quality in 1 2; do
      saves "$work/s.sqlite" "$mode" "$number" $((quality - 1))
      ms=$(run "$threads" --prefs "$work/s.sqlite" --start-scene 2 --fixed-step --profile $report \
             --press StoryLineBtn@60 --screenshot "$work/shot.png" --frames "$frames" |
           awk -v skip=$skip '/^frame_ms=/ { n++; if (n > skip) { split($1, f, "="); split($2, c, "="); s += f[2]; u += c[2]; k++ } }
                              END { if (k) printf "%.2f cpu_ms=%.2f", s / k, u / k; else printf "n/a cpu_ms=n/a" }')
      load=$(run "$threads" --prefs "$work/s.sqlite" --start-scene 2 --fixed-step --profile 1 \
               --screenshot "$work/load.png" --frames 2 |
             awk '/^frame_ms=/ { split($1, f, "="); print f[2]; exit }')
      echo "threads=$threads mode=$mode level=$number quality=$quality frame_ms=$ms load_ms=$load loadavg=$(cut -d' ' -f1 /proc/loadavg)" | tee -a "$results"
    done
  done
done

echo "ratios:"
awk '
  { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    key = v["threads"] " " v["mode"] " " v["level"]; ms[key, v["quality"]] = v["frame_ms"]; cpu[key, v["quality"]] = v["cpu_ms"]; keys[key] = 1
    if (v["quality"] == 1) low[v["threads"], v["mode"] " " v["level"]] = v["frame_ms"] }
  END {
    for (k in keys) {
      split(k, p, " ")
      printf "  threads=%s mode=%s level=%s quality2/quality1=%.2f (cpu %.2f) fps_quality1=%.1f\n", p[1], p[2], p[3],
             ms[k, 2] / ms[k, 1], cpu[k, 2] / cpu[k, 1], 1000 / ms[k, 1]
    }
    for (lv in low) { }
    split("1 15|2 26|1 12", levels, "|")
    for (j = 1; j <= 3; j++) {
      l = levels[j]
      if (low["4", l] > 0)
        printf "  mode/level=%s quality1 threads2/threads4=%.2f threads_all/threads4=%.2f\n", l,
               low["2", l] / low["4", l], low["all", l] / low["4", l]
    }
  }' "$results" | sort
