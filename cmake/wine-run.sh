#!/bin/sh
# Runs a Windows program under Wine with a prefix of its own inside the build folder, so
# that nothing outside it is touched, with Wine's own messages silenced, and with Wine's
# debugger switched off: a program that faults, the runner's or one it starts, ends at once
# instead of waiting on the debugger.
set -eu
program=$1
shift
# Wine maps a page that it shares with every process at a fixed address, 0x7ffe0000, which
# without its preloader the system's loader may have handed to the program's heap already
# (Linux puts a 64-bit program's heap anywhere in a gigabyte above it): about one start in
# five thousand then ends at once with no word, and the program that started it is told
# "internal error". Debian's wine64-preloader reserves those addresses before anything else
# maps there; a Wine without it is refused here, naming the package.
if [ -x /usr/lib/wine/wine64 ] && [ ! -x /usr/lib/wine/wine64-preloader ]; then
  echo "wine-run.sh: Wine has no preloader (/usr/lib/wine/wine64-preloader), without which" \
    "a program now and then fails to start: tools/install-deps.sh windows installs it" \
    "(Debian's wine64-preloader)" >&2
  exit 1
fi
build=$(cd "$(dirname "$program")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
# A new prefix is made whole before any program runs in it, by the first run while the runs
# that start beside it wait, so that no program runs in a prefix still being made.
flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] && exit
  wineboot --init >"$WINEPREFIX.log" 2>&1 && wineserver -w ||
    { echo "wine-run.sh: Wine could not make its prefix $WINEPREFIX:" >&2
      cat "$WINEPREFIX.log" >&2; exit 1; }'
exec wine "$program" "$@"
