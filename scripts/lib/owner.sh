# SPDX-License-Identifier: MIT
# Sourced by the scripts that name the Debian package of a file: `owner PATH` prints the package
# that owns PATH, under either name of a merged /usr, or else the file a link of that name leads
# to, and is false when none does. dpkg -S names
# a diverted file's diversions on lines of their own ("diversion by libc6 from: ...", as Debian
# 13 has for the dynamic loader) before the owner's "package: path" line.
# Usage: source "$here/scripts/lib/owner.sh"
owner() {
  local p real
  real="$(readlink -f "$1")"
  for p in "$1" "/usr${1#/usr}" "${1#/usr}" "$real" "/usr${real#/usr}" "${real#/usr}"; do
    dpkg -S "$p" 2>/dev/null | grep -v '^diversion by ' | head -n 1 | cut -d: -f1 && return
  done
  return 1
}
