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
# Inside a command substitution the failure is left to the command around it, which names it.
failed_here() {
  local status=$1 line=$2 command=$3
  trap - ERR
  ((BASH_SUBSHELL > 0)) || echo "$check: failed (status $status) at ${0##*/} line $line: $command" >&2
  exit "$status"
}
set -o errtrace
trap 'failed_here $? $LINENO "$BASH_COMMAND"' ERR
