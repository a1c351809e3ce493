#!/bin/sh
# The traces of the demo and of every example script, run as the comparison of the two
# platforms runs them, against the expected traces kept in tests/traces: any change in the
# calls the plug-in makes to the host, or in how the trace writes them, shows here.
#   tests/expected_traces.sh check BIN_DIR    fails on any trace that differs
#   tests/expected_traces.sh update BIN_DIR   writes the expected traces anew
set -eu
mode=$1
bin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples="$here/../examples"
expected="$here/traces"
case $mode in
  check | update) ;;
  *)
    echo "usage: $0 check|update BIN_DIR" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same names as the platform comparison uses, so that every path the trace holds is
# the same text.
cp "$examples"/* "$bin/tolvekPlugin.so" "$work/"
mkdir -p "$expected"

failed=0
checked=" "
# Runs tolvek-sim with the arguments after NAME and checks or keeps its trace as NAME.jsonl.
run() {
  name=$1
  shift
  cp "$examples/settings.cfg" "$work/settings.cfg"
  (cd "$work" && "$bin/tolvek-sim" --plugin tolvekPlugin --no-timing --trace trace.jsonl \
    --svg picture.svg "$@" >log.txt 2>&1) || true
  checked="$checked$name.jsonl "
  if [ "$mode" = update ]; then
    cp "$work/trace.jsonl" "$expected/$name.jsonl"
    echo "$name: wrote tests/traces/$name.jsonl ($(wc -l <"$expected/$name.jsonl") lines)"
  elif [ ! -f "$expected/$name.jsonl" ]; then
    echo "$name: there is no expected trace tests/traces/$name.jsonl"
    failed=1
  elif ! cmp -s "$work/trace.jsonl" "$expected/$name.jsonl"; then
    echo "$name: the trace differs from tests/traces/$name.jsonl:"
    diff "$expected/$name.jsonl" "$work/trace.jsonl" | head -n 20 || true
    failed=1
  else
    echo "$name: as expected ($(wc -l <"$expected/$name.jsonl") lines)"
  fi
}

run demo --demo
for script in "$examples"/*.txt; do
  script=$(basename "$script")
  run "${script%.txt}" "$script"
done
run motion-with-settings --settings settings.cfg motion.txt

# An expected trace whose script is gone checks nothing.
for trace in "$expected"/*.jsonl; do
  name=$(basename "$trace")
  case $checked in
    *" $name "*) continue ;;
  esac
  if [ "$mode" = update ]; then
    rm "$trace"
  else
    echo "${name%.jsonl}: tests/traces/$name belongs to no script"
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "When the change is meant, 'make update-traces' writes the expected traces anew."
  exit 1
fi
