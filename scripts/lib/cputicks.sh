# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: what a running process costs the processor.
# CPU ticks (user + system) of a process, from /proc/PID/stat (fields 14 and 15, counted after
# the command name, which may hold spaces); fails when the process is gone.
cputicks() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  set -- $stat
  echo $(( ${12} + ${13} ))
}
# The share of one core, in per cent, that the ticks from T0 to T1 are over SECONDS.
cpupercent() {
  awk -v a="$1" -v b="$2" -v hz="$(getconf CLK_TCK)" -v s="$3" \
    'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }'
}
