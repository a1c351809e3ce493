#!/bin/sh
# Counts the instructions of each tick and render case through the plug-in and through its
# floor under callgrind, and of a tick of the demo's session untraced and traced: figures
# that repeat exactly, where times on a shared machine vary from run to run. Prints for
# each case both counts, their difference (the plug-in's own work) and their ratio, then
# each session's count per tick and what tracing multiplies it by.
#   bench/instructions.sh BUILD_BIN_DIR
set -eu
bin=$1
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
# Run from its own folder with an empty environment: where the stack starts, and with it
# the path a string comparison takes, moves with the size of the program's name and
# environment, by a few instructions a tick.
valgrind=$(command -v valgrind)
iterations=$(cd "$bin" && env -i "$valgrind" --tool=callgrind -q \
  --callgrind-out-file="$dumps/cg.%p" ./tolvek_instructions | sed -n 's/^iterations //p')
# Each dump names its case in its description and holds the instructions since the last
# zeroing, which came right before the counted runs.
for dump in "$dumps"/cg.*.*; do
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  total=$(sed -n 's/^summary: //p; s/^totals: //p' "$dump" | head -n 1)
  echo "$name $total"
done >"$dumps/counts"

printf "%-30s %12s %12s %12s %8s\n" "case (Ir per tick or frame)" plugin floor difference ratio
awk -v n="$iterations" '
  $1 ~ /^(plugin|floor)\// {
    split($1, part, "/"); runner = part[1]; sub(/^[a-z]+\//, "", $1)
    count[runner, $1] = $2 / n; cases[$1] = 1
  }
  END {
    for (c in cases) {
      p = count["plugin", c]; f = count["floor", c]
      printf "%-30s %12.0f %12.0f %12.0f %7.2fx\n", c, p, f, p - f, p / f
    }
  }' "$dumps/counts" | sort -k1,1

awk -v n="$iterations" '
  $1 ~ /^sim\// { split($1, part, "/"); session = part[1] "/" part[2]; count[session, part[3]] = $2 / n; sessions[session] = 1 }
  END {
    printf "\n%-30s %12s %12s %12s\n", "session (Ir per tick)", "untraced", "traced", "ratio"
    for (s in sessions) {
      u = count[s, "untraced"]; t = count[s, "traced"]
      printf "%-30s %12.0f %12.0f %11.2fx\n", s, u, t, t / u
    }
  }' "$dumps/counts"
