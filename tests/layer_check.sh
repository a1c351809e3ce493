#!/bin/sh
# The layer check that every library's build runs (cmake/CheckIncludes.cmake), on a folder
# of tolvek-sim/text that reaches up into the session and has a header that includes CLI11:
# it must fail, naming those two includes and no other. A folder of private headers may
# include Asio in them, which no source of another folder may then include.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check() {
  cmake -DROOT="$here/fixtures/layers" "$@" -P "$here/../cmake/CheckIncludes.cmake" 2>&1
}
fail() { echo "$1"; echo "$output"; exit 1; }

output=$(check -DFOLDER=tolvek-sim/live/server -DMAY_INCLUDE=support/ -DPRIVATE_HEADERS=TRUE) ||
  fail "the layer check refused a folder's own header that includes Asio"
output=$(check -DFOLDER=tolvek-sim/live/server -DMAY_INCLUDE=support/) &&
  fail "the layer check passed a header that includes Asio in a folder of shared headers"
output=$(check -DFOLDER=tolvek-sim/app -DMAY_INCLUDE=tolvek-sim/)
[ $? -ne 0 ] && echo "$output" | grep -q \
  'Reaches.cpp includes "tolvek-sim/live/server/Part.h", which includes Beast, Asio or CLI11' ||
  fail "the layer check passed another folder's header that includes Asio"

output=$(check -DFOLDER=tolvek-sim/text "-DMAY_INCLUDE=host/|support/")
status=$?
[ $status -ne 0 ] || fail "the layer check passed an include that runs upward"
echo "$output" | grep -q 'Upward.cpp includes "tolvek-sim/session/Simulator.h"' ||
  fail "the layer check does not name the include that runs upward"
echo "$output" | grep -q 'Heavy.h includes <CLI/CLI.hpp>, which only a source may' ||
  fail "the layer check does not name the header that includes CLI11"
[ "$(echo "$output" | grep -c ' includes ')" -eq 2 ] ||
  fail "the layer check refused an include that is allowed"
