# SPDX-License-Identifier: MIT
# Sourced by the check scripts: `fail` says what failed and ends the script, and any command that
# fails unexpectedly under `set -e` (a pipeline included) is named with its line before the script
# ends, so that no check ever stops without a word.
# Usage: check=NAME; source "$here/scripts/lib/fail.sh"
fail() {
  trap - ERR
  echo "$check: $*" >&2
  exit 1
}
set -o errtrace
trap 'status=$?; trap - ERR; echo "$check: failed (status $status) at ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND" >&2; exit $status' ERR
