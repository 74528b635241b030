#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the layout, then runs
# the installed program from another working directory: its demo must find
# the data installed beside it, and missing or broken data must stop it with
# one line naming where it looked.
set -uo pipefail
BUILD=$1
APP_ID=$2
source "$(dirname "$0")/install_common.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/farestage-install.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
root=$scratch/root
install_into "$root"
usr=$root/usr

for f in bin/farestage share/farestage/game.json share/farestage/levels/city.json \
         share/farestage/scenarios/demo.scn share/applications/$APP_ID.desktop \
         share/metainfo/$APP_ID.metainfo.xml share/man/man6/farestage.6; do
  [ -f "$usr/$f" ] || fail "the install lacks $f"
done
[ -x "$usr/bin/farestage" ] || fail "bin/farestage is not executable"
for size in 16 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
  [ -f "$icon" ] || fail "the install lacks the ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon"), not ${size}x${size}"
done
grep -q "^Icon=$APP_ID\$" "$usr/share/applications/$APP_ID.desktop" || fail "the desktop entry does not name the icon $APP_ID"

# The installed program, from a folder that holds no data, with no hint.
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"
unset FARESTAGE_ASSETS
export ASAN_OPTIONS=detect_leaks=0
"$usr/bin/farestage" --demo >"$scratch/demo.txt" 2>"$scratch/demo.err" || {
  cat "$scratch/demo.txt" "$scratch/demo.err"
  fail "the installed demo failed"
}
grep -q "level 3 of mode 1 complete" "$scratch/demo.txt" || { cat "$scratch/demo.txt"; fail "the demo did not complete city level 3"; }
grep -q "scenario ran to its end" "$scratch/demo.txt" || { cat "$scratch/demo.txt"; fail "the demo did not run its scenario to the end"; }

# Only one line, naming the folder asked for.
FARESTAGE_ASSETS=$scratch/nothing-here "$usr/bin/farestage" --headless --frames 1 >/dev/null 2>"$scratch/env.err"
[ $? -eq 2 ] || fail "a FARESTAGE_ASSETS without data did not exit 2"
[ "$(wc -l <"$scratch/env.err")" -eq 1 ] || { cat "$scratch/env.err"; fail "more than one line for missing data"; }
grep -q "FARESTAGE_ASSETS is $scratch/nothing-here, which holds no game.json" "$scratch/env.err" ||
  { cat "$scratch/env.err"; fail "the error does not name FARESTAGE_ASSETS's folder"; }

# The installed data is the one read, not the source tree's: broken, it stops
# the game with the installed file's name.
echo '{' >"$usr/share/farestage/game.json"
"$usr/bin/farestage" --headless --frames 1 >/dev/null 2>"$scratch/broken.err"
[ $? -eq 2 ] || fail "broken installed data did not exit 2"
grep -q "$usr/share/farestage/game.json" "$scratch/broken.err" ||
  { cat "$scratch/broken.err"; fail "the error does not name the installed game.json"; }
echo "install_check: the install in $root is complete and runs from elsewhere"
exit 0
