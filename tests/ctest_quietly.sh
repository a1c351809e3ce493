#!/usr/bin/env bash
# Runs ctest with the arguments given, showing how many tests have passed in place of a
# line for each: one line rewritten on a terminal, a line per hundred elsewhere. A failed
# test's output is shown in full, and ctest's summary as it is, followed by the GoogleTest
# tests that failed inside the suites that did (each suite is one ctest entry). Exits as
# ctest does.
set -uo pipefail
if [ -t 1 ]; then terminal=1; else terminal=0; fi
ctest --output-on-failure "$@" 2>&1 | awk -v terminal="$terminal" '
  /^ +Start +[0-9]+: / { next }
  / Test +#[0-9]+: .* Passed +[0-9.]+ sec$/ {
    passed++
    if (terminal) printf "\r%d tests passed", passed
    else if (passed % 100 == 0) printf "%d tests passed\n", passed
    fflush()
    next
  }
  # GoogleTest names each failed test once as it ends, with its time.
  /^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$/ {
    name = $4
    sub(/,$/, "", name)
    failed[++failures] = name
  }
  {
    if (terminal && passed) printf "\r\033[K"
    print
    fflush()
  }
  END {
    if (failures) {
      print "The GoogleTest tests that failed:"
      for (i = 1; i <= failures; i++) print "  " failed[i]
    }
  }
'
