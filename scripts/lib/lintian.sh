# SPDX-License-Identifier: MIT
# Sourced by the packaging scripts, after scripts/lib/fail.sh (or a `fail` and `check` of their
# own): `lintianreport DEB` passes when lintian finds no error in the package, and shows
# everything it says, with a count of each kind.
lintianreport() {
  local deb=$1 report
  report="$(lintian --display-info --show-overrides "$deb" 2>&1)" || {
    echo "$report" >&2
    fail "lintian finds errors in $deb"
  }
  [[ -z $report ]] || echo "$report"
  local kind counts=()
  for kind in E W I; do counts+=("$(grep -c "^$kind: " <<<"$report" || true)"); done
  echo "$check: lintian: ${counts[0]} errors, ${counts[1]} warnings, ${counts[2]} infos"
}
