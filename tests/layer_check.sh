#!/bin/sh
# The layer check that every library's build runs (cmake/CheckIncludes.cmake), on a folder
# of tolvek-sim/text that reaches up into the session and has a header that includes CLI11:
# it must fail, naming those two includes and no other.
set -u
here=$(cd "$(dirname "$0")" && pwd)
output=$(cmake -DROOT="$here/fixtures/layers" -DFOLDER=tolvek-sim/text \
  "-DMAY_INCLUDE=host/|support/" -P "$here/../cmake/CheckIncludes.cmake" 2>&1)
status=$?
fail() { echo "$1"; echo "$output"; exit 1; }
[ $status -ne 0 ] || fail "the layer check passed an include that runs upward"
echo "$output" | grep -q 'Upward.cpp includes "tolvek-sim/session/Simulator.h"' ||
  fail "the layer check does not name the include that runs upward"
echo "$output" | grep -q 'Heavy.h includes <CLI/CLI.hpp>, which only a source may' ||
  fail "the layer check does not name the header that includes CLI11"
[ "$(echo "$output" | grep -c ' includes ')" -eq 2 ] ||
  fail "the layer check refused an include that is allowed"
