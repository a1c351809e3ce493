#!/bin/sh
# The plug-in library exports its three entry points by plain name and, besides them, only
# members of the host's base class.
set -eu
library=$1
symbols=$(nm -D --defined-only "$library" | awk '{print $3}')
for name in exports getPlugin deleteMe; do
  echo "$symbols" | grep -qx "$name" || { echo "missing export: $name"; exit 1; }
done
others=$(echo "$symbols" | grep -vx -e exports -e getPlugin -e deleteMe |
  c++filt | grep -v '^BakkesMod::Plugin::BakkesModPlugin::' |
  grep -vx 'vtable for BakkesMod::Plugin::BakkesModPlugin' || true)
if [ -n "$others" ]; then
  echo "exported beyond the entry points and the base class:"
  echo "$others"
  exit 1
fi
echo "exports: $(echo "$symbols" | wc -l) symbols, all expected"
