# Shared by the package checks: `install_into DIR` installs the build given as
# $1 of the check under the prefix /usr into the DESTDIR DIR, as a package
# build does; `fail` stops the check with a message.
fail() { echo "${0##*/}: $*" >&2; exit 1; }

install_into() {
  DESTDIR=$1 cmake --install "$BUILD" --prefix /usr >"$1.log" 2>&1 || { cat "$1.log"; fail "cmake --install failed"; }
}

# The width and height stored in a PNG's header.
png_size() {
  local b
  b=($(od -An -tu1 -j16 -N8 "$1"))
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}
