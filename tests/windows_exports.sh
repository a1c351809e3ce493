#!/bin/sh
# The Windows library depends on KERNEL32.dll and msvcrt.dll alone, and the program on those
# and the system's sockets (WS2_32.dll, MSWSOCK.dll, for --serve); the library exports its
# entry points and the host base class's members, nothing else.
set -eu
library=$1
program=$2
objdump=x86_64-w64-mingw32-objdump
for binary in "$library" "$program"; do
  dlls=$($objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p' | sort -u)
  sockets=""
  [ "$binary" = "$program" ] && sockets="-e WS2_32.dll -e MSWSOCK.dll"
  # shellcheck disable=SC2086
  others=$(echo "$dlls" | grep -vix -e KERNEL32.dll -e msvcrt.dll $sockets || true)
  if [ -n "$others" ]; then
    echo "$(basename "$binary") depends on: $others"
    exit 1
  fi
done
exports=$($objdump -p "$library" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^\s*\[ *[0-9]*\] //p')
for name in exports getPlugin deleteMe _ZTVN9BakkesMod6Plugin15BakkesModPluginE; do
  echo "$exports" | grep -qx "$name" || { echo "missing export: $name"; exit 1; }
done
others=$(echo "$exports" | grep -vx -e exports -e getPlugin -e deleteMe |
  grep -v '^_ZN9BakkesMod6Plugin15BakkesModPlugin' |
  grep -vx '_ZTVN9BakkesMod6Plugin15BakkesModPluginE' || true)
if [ -n "$others" ]; then
  echo "exported beyond the entry points and the base class: $others"
  exit 1
fi
echo "$(basename "$library"): $(echo "$exports" | wc -l) exports, KERNEL32.dll and msvcrt.dll only"
