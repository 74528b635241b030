#!/bin/sh
# Frame times of the real game in a 1280x720 window under Xvfb with Mesa's
# software renderer: the menu and city level 3 in play, at quality 1, 2 and 3.
# Prints one line per run with the mean frame time of the measured frames.
#
#   bench/window/profile.sh [path/to/farestage]     (default: build-rel)
#
# The game steps 1/60 s a frame (--fixed-step) so every run shows the same
# moments at the same frames, whatever the speed; frame times are measured
# on the wall clock. The first frames (start-up, the menu's 4 s opening
# screen, the level's instruction, intro cutscene and countdown) are left out
# of the mean. In the level the bus stands at its start, engine running.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build-rel/src/app/farestage}
[ -x "$game" ] || { echo "profile.sh: no game at $game (build it in Release first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "profile.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 2; }

. "$here/bench/window/xvfb.sh"
start_xvfb profile.sh 300 399

# One mean over the frame-time reports after the first `skip` of them.
mean_after() {
  awk -v skip="$1" '/^frame_ms=/ { n++; if (n > skip) { split($1, f, "="); sum += f[2]; k++ } }
                    END { if (k) printf "%.2f", sum / k; else printf "n/a" }'
}

report=60
echo "cores=$(nproc) size=1280x720 renderer=llvmpipe"
for setting in 0 1 2; do
  quality=$((setting + 1))
  saves="$work/saves$setting.sqlite"
  printf 'prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ 1\nprefs int SelectedLevel 3\nprefs int SelectedVehicle 0\nprefs int QualitySetting %s\nquit\n' \
    "$setting" > "$work/setup.scn"
  "$game" --headless --prefs "$saves" --script "$work/setup.scn" >/dev/null

  # The menu: 4 s opening screen, then the main panel over the garage stage.
  # Frames 301 to 900 are measured.
  menu=$(DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 "$game" --prefs "$saves" --start-scene 1 --fixed-step \
           --profile $report --screenshot "$work/menu.png" --frames 900 2>/dev/null | mean_after 5)
  # City level 3: the story-line button pressed after 1 s; the bus is in
  # play from frame 700 on (the window test checks that); frames 721 to 1500
  # are measured.
  level=$(DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 "$game" --prefs "$saves" --start-scene 2 --fixed-step \
            --profile $report --press StoryLineBtn@60 --screenshot "$work/level.png" --frames 1500 2>/dev/null \
            | mean_after 12)
  echo "quality=$quality menu_frame_ms=$menu level_frame_ms=$level"
done
