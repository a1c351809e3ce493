#!/bin/sh
# Counts the instructions of each tick and render case through the plug-in and through its
# floor under callgrind, and prints their ratios: figures that repeat exactly, where times
# on a shared machine vary from run to run.
#   bench/instructions.sh BUILD_BIN_DIR
set -eu
bin=$1
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
iterations=$(valgrind --tool=callgrind -q --callgrind-out-file="$dumps/cg.%p" \
  "$bin/tolvek_instructions" | sed -n 's/^iterations //p')
# Each dump names its case in its description and holds the instructions since the last
# zeroing, which came right before the counted runs.
for dump in "$dumps"/cg.*.*; do
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  total=$(sed -n 's/^summary: //p; s/^totals: //p' "$dump" | head -n 1)
  echo "$name $total"
done | sort | awk -v n="$iterations" '
  { split($1, part, "/"); runner = part[1]; sub(/^[a-z]+\//, "", $1); count[runner, $1] = $2 / n; cases[$1] = 1 }
  END {
    printf "%-30s %14s %14s %8s\n", "case", "plugin (Ir)", "floor (Ir)", "ratio"
    for (c in cases) printf "%-30s %14.0f %14.0f %7.2fx\n", c, count["plugin", c], count["floor", c], count["plugin", c] / count["floor", c]
  }' | sort -k1,1
