#!/bin/sh
# Runs a Windows program under Wine with a prefix of its own inside the build folder, so
# that nothing outside it is touched, and with Wine's own messages silenced.
set -eu
program=$1
shift
build=$(cd "$(dirname "$program")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$program" "$@"
