#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python module's switch, over three configures of one build folder as a fresh machine
# meets them: without pybind11 (scripts/play before scripts/setup test) it is off; once pybind11
# is there it is on, not kept off by the first configure's cache; and an OFF given with -D
# stays off.
# Usage: pythonchoice.sh SOURCE_DIR CMAKE
set -euo pipefail
source="$1"
cmake="$2"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
configure() {
  "$cmake" -S "$source" -B "$build" -G Ninja -DPIXELWALL_WINDOW=OFF -DPIXELWALL_TESTS=OFF \
    -DPIXELWALL_BENCH=OFF "$@" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
  rm -f "$build.log"
  sed -n 's/^PIXELWALL_PYTHON:BOOL=//p' "$build/CMakeCache.txt"
}
expect() {
  [[ "$2" == "$3" ]] || { echo "pythonchoice: $1: PIXELWALL_PYTHON is $2, not $3"; exit 1; }
}
expect "without pybind11" "$(configure -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON)" OFF
expect "pybind11 installed since" "$(configure -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=OFF)" ON
expect "-DPIXELWALL_PYTHON=OFF" "$(configure -DPIXELWALL_PYTHON=OFF)" OFF
expect "-DPIXELWALL_PYTHON=OFF, configured again" "$(configure)" OFF
echo "pythonchoice: off without pybind11, on once it is there, off when asked"
