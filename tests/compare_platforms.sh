#!/bin/sh
# tolvek-sim gives the same results on Linux and on Windows (under Wine): for the demo and
# for every example script, the trace, the log (line endings and the folder of a page's
# address aside), the picture, the replay
# page, the plots, the world table, the saved settings and the exit status are the same,
# byte for byte.
set -eu
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
examples=$(cd "$3" && pwd)
wine_run=$(cd "$(dirname "$0")/../cmake" && pwd)/wine-run.sh
work="$windows/../platform-comparison"
rm -rf "$work"

# Each platform runs in a folder of its own holding the same names, so that every path
# the two print is the same text.
for platform in linux windows; do
  mkdir -p "$work/$platform"
  cp "$examples"/* "$work/$platform/"
done
cp "$linux/tolvekPlugin.so" "$work/linux/"
cp "$windows/tolvekPlugin.dll" "$work/windows/"

run() {
  platform=$1
  shift
  cd "$work/$platform"
  status=0
  if [ "$platform" = linux ]; then
    "$linux/tolvek-sim" --plugin tolvekPlugin --no-timing "$@" >log.txt 2>&1 || status=$?
  else
    "$wine_run" "$windows/tolvek-sim.exe" --plugin tolvekPlugin --no-timing "$@" >log.crlf 2>&1 || status=$?
    tr -d '\r' <log.crlf >log.txt
  fi
  # A page is told by its address, which holds the platform's own folder.
  sed -E -i "s#file:///([A-Za-z]:/)?[^ ]*/$platform/#file:///.../#" log.txt
  echo "$status" >status.txt
}

compared=0
compare() {
  name=$1
  shift
  for platform in linux windows; do
    cp "$examples/settings.cfg" "$work/$platform/settings.cfg"
    run "$platform" --trace trace.jsonl --svg picture.svg --replay replay.html --plot plots.svg \
      --csv world.csv "$@"
  done
  for file in status.txt log.txt trace.jsonl picture.svg replay.html plots.svg world.csv \
    settings.cfg; do
    if ! cmp -s "$work/linux/$file" "$work/windows/$file"; then
      echo "$name: $file differs between Linux and Windows:"
      diff "$work/linux/$file" "$work/windows/$file" | head -n 20
      exit 1
    fi
  done
  compared=$((compared + 1))
  echo "$name: same on both ($(wc -l <"$work/linux/trace.jsonl") trace lines, exit $(cat "$work/linux/status.txt"))"
}

compare demo --demo
for script in "$examples"/*.txt; do
  compare "$(basename "$script")" "$(basename "$script")"
done
compare "motion.txt with settings" --settings settings.cfg motion.txt
echo "$compared runs compared: Linux and Windows agree"
