#!/usr/bin/env bash
# Checks the installed desktop entry, metainfo and manual page with the tools
# that distributions and software centres use: desktop-file-validate,
# appstreamcli validate (no network) and man's own warnings.
set -uo pipefail
BUILD=$1
APP_ID=$2
source "$(dirname "$0")/install_common.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/farestage-validate.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
install_into "$scratch/root"
share=$scratch/root/usr/share

desktop-file-validate "$share/applications/$APP_ID.desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net --explain "$share/metainfo/$APP_ID.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"
# What lintian runs on manual pages: any warning from groff is a fault.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
           "$share/man/man6/farestage.6" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; fail "the manual page has warnings"; }
echo "validate_check: the desktop entry, metainfo and manual page pass"
exit 0
