#!/bin/sh
# Runs a Windows program under Wine with a prefix of its own inside the build folder, so
# that nothing outside it is touched, with Wine's own messages silenced, and with Wine's
# debugger switched off: a program that faults, the runner's or one it starts, ends at once
# instead of waiting on the debugger.
set -eu
program=$1
shift
build=$(cd "$(dirname "$program")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
# A new prefix is made whole before any program runs in it: while Wine is still making it,
# processes that start beside it now and then fail with an internal error. The runs that
# start at once wait for the first to make it.
flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] && exit
  wineboot --init >"$WINEPREFIX.log" 2>&1 && wineserver -w ||
    { echo "wine-run.sh: Wine could not make its prefix $WINEPREFIX:" >&2
      cat "$WINEPREFIX.log" >&2; exit 1; }'
exec wine "$program" "$@"
