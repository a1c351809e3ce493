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
exec wine "$program" "$@"
