#!/bin/sh
# An install under any prefix holds the program and what it needs, nothing of the tests,
# and runs from anywhere: started from another folder, the program finds the plug-in where
# the install put it, writes the demo's outputs there, and without the plug-in names every
# place it looked; its --version is the project's. $1: cmake, $2: the build folder, $3: a
# folder of this test's own, $4: the project's version.
set -eu
cmake=$1
build=$2
work=$3
project_version=$4
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*"; exit 1; }

expected='bin/tolvek-sim
lib/tolvek/tolvekPlugin.so
share/bash-completion/completions/tolvek-sim
share/doc/tolvek/README.md
share/doc/tolvek/docs/arena.svg
share/doc/tolvek/docs/demo.svg
share/doc/tolvek/docs/live.png
share/doc/tolvek/docs/replay.png
share/doc/tolvek/examples/arena.txt
share/doc/tolvek/examples/bounce.txt
share/doc/tolvek/examples/demo.txt
share/doc/tolvek/examples/errors.txt
share/doc/tolvek/examples/freeplay.txt
share/doc/tolvek/examples/motion.txt
share/doc/tolvek/examples/settings.cfg
share/man/man1/tolvek-sim.1'
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] ||
  fail "installed files differ from the expected:
$(printf '%s\n' "$expected" >"$work/expected"; printf '%s\n' "$installed" |
    diff "$work/expected" - || true)"

mkdir "$work/run"
cd "$work/run"
program=$prefix/bin/tolvek-sim
version=$("$program" --version) || fail "--version failed: $version"
case $(echo "$version" | head -n 1) in
  "tolvek-sim $project_version" | "tolvek-sim $project_version ("*")") ;;
  *) fail "--version is not the project's $project_version: $version" ;;
esac
echo "$version" | grep -qx "plug-in: Tolvek plugin $project_version (.*)" ||
  fail "--version loaded no plug-in of the project's version: $version"
log=$("$program" --demo --no-timing) || fail "the demo failed: $log"
echo "$log" | tail -n 1 | grep -q ', 0 errors$' || fail "the demo's summary: $log"
for output in tolvek-sim.svg tolvek-sim.html; do
  [ -s "$output" ] || fail "the demo wrote no $output in the folder it ran in"
done

mv "$prefix/lib/tolvek/tolvekPlugin.so" "$work/tolvekPlugin.so"
status=0
"$program" --version >/dev/null 2>"$work/missing" || status=$?
[ "$status" = 2 ] || fail "without its plug-in the program ended with status $status, not 2"
grep -qF "at \"$prefix/bin/tolvekPlugin.so\", beside tolvek-sim, and at \"$prefix/lib/tolvek/tolvekPlugin.so\", where an install puts it; --plugin PATH" \
  "$work/missing" || fail "the missing plug-in's message names not every place: $(cat "$work/missing")"
"$program" --plugin "$work/tolvekPlugin.so" --version | grep -q '^plug-in: ' ||
  fail "--plugin did not load the plug-in moved away"
echo "installed $(echo "$installed" | wc -l) files; the installed program ran from another folder"
