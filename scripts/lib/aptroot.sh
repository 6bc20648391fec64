# SPDX-License-Identifier: MIT
# Sourced by the scripts that make a Debian root with mmdebstrap from this machine's own apt:
# `hostsources` fills the array sources with this machine's source files (whatever mirror or
# snapshot they name) and fails when it has none; `hostaptopts` fills aptopts with an
# --aptopt= of each of its apt settings files, so the root's apt reaches what this one does.
# Usage: source "$here/scripts/lib/aptroot.sh"
hostsources() {
  local f
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [[ -s $f ]]; then sources+=("$f"); fi
  done
  ((${#sources[@]})) || fail "this machine has no apt sources to make the root from"
}
hostaptopts() {
  local f
  aptopts=()
  for f in /etc/apt/apt.conf.d/*; do
    if [[ -f $f ]]; then aptopts+=("--aptopt=$f"); fi
  done
}
