#!/usr/bin/env bash
# Builds the Debian package with scripts/package (which fails on any lintian
# error), then checks it: its version is the project's, its build
# dependencies are what scripts/install-deps installs, it holds the installed
# layout, apt can satisfy its dependencies, and the program unpacked from it
# plays the demo from another folder, reading only the data it carries.
set -uo pipefail
SOURCE=$1
OUT=$2
APP_ID=$3
VERSION=$4
fail() { echo "${0##*/}: $*" >&2; exit 1; }

# Every build dependency is installed by install-deps, and every library
# install-deps brings for the game is a build dependency (the test-only ones
# aside), so neither list can fall behind the other.
deps=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$SOURCE/debian/control" | sed '1s/^Build-Depends://; /^[A-Z]/d' |
       tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
installs=$(sed -n '/^PACKAGES=(/,/^)/p' "$SOURCE/scripts/install-deps" | sed '1d;$d' | tr ' ' '\n' | grep -v '^$')
for d in $deps; do
  case $d in debhelper-compat) d=debhelper ;; esac
  grep -qx "$d" <<<"$installs" || fail "build dependency $d is not installed by scripts/install-deps"
done
test_only="libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev"
for p in $(grep -- '-dev$' <<<"$installs"); do
  case " $test_only " in *" $p "*) continue ;; esac
  grep -qx "$p" <<<"$deps" || fail "$p is installed by scripts/install-deps but not a build dependency in debian/control"
done

"$SOURCE/scripts/package" "$OUT" || fail "scripts/package failed"
deb=$OUT/farestage_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "the package's version is not $VERSION"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/farestage ./usr/share/farestage/game.json ./usr/share/farestage/scenarios/demo.scn \
         ./usr/share/applications/$APP_ID.desktop ./usr/share/metainfo/$APP_ID.metainfo.xml \
         ./usr/share/man/man6/farestage.6.gz ./usr/share/icons/hicolor/16x16/apps/$APP_ID.png \
         ./usr/share/icons/hicolor/512x512/apps/$APP_ID.png ./usr/share/doc/farestage/copyright; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done

# What apt would do on this machine: every dependency can be had.
if command -v apt-get >/dev/null; then
  apt-get install --simulate "$deb" >"$OUT/apt-simulate.log" 2>&1 ||
    { cat "$OUT/apt-simulate.log"; fail "apt cannot satisfy the package's dependencies"; }
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/farestage-deb.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere"
unset FARESTAGE_ASSETS
game=$scratch/root/usr/games/farestage
"$game" --version | grep -qx "farestage $VERSION" || fail "the packaged --version is not $VERSION"
"$game" --demo >"$scratch/demo.txt" 2>&1 || { cat "$scratch/demo.txt"; fail "the packaged demo failed"; }
grep -q "level 3 of mode 1 complete" "$scratch/demo.txt" || { cat "$scratch/demo.txt"; fail "the packaged demo did not complete city level 3"; }
# Without its data the packaged program names only the place beside it: it
# never looks in the tree it was built from.
mv "$scratch/root/usr/share/farestage" "$scratch/moved"
"$game" --headless --frames 1 >/dev/null 2>"$scratch/missing.err"
[ $? -eq 2 ] || fail "the packaged program without data did not exit 2"
expected="farestage: no game data found: looked for game.json in $scratch/root/usr/share/farestage; set FARESTAGE_ASSETS to the data folder"
[ "$(cat "$scratch/missing.err")" = "$expected" ] || { cat "$scratch/missing.err"; fail "unexpected message for missing data"; }
echo "deb_check: $deb builds, passes lintian, installs and plays"
exit 0
