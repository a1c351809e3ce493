#!/usr/bin/env bash
# Makes the packages of the commit checked out once more, from a fresh clone in another
# folder, and compares each file with those in DIST byte for byte:
#   tools/reproduce-packages.sh DIST [JOBS]
# The clone builds only what the packages hold: no tests, no benchmarks. On a difference,
# diffoscope shows it where it is installed.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tools/reproduce-packages.sh DIST [JOBS]" >&2; exit 2; }
dist=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
source=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
  echo "reproduce-packages: the working tree has changes not committed, which the clone" \
    "lacks: commit them and make the packages again" >&2
  exit 1
fi
commit=$(git -C "$source" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvek-reproduce.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone=$work/elsewhere/tolvek
git clone -q --no-checkout "$source" "$clone"
git -C "$clone" checkout -q --detach "$commit"
echo "reproduce-packages: making the packages of $(git -C "$clone" log -1 --format=%h) again in $clone"
if ! (cd "$clone" && NO_INSTALL=1 make package JOBS="$jobs" \
  CMAKE_ARGS="-DTOLVEK_TESTS=OFF -DTOLVEK_BENCH=OFF") >"$work/make.log" 2>&1; then
  tail -40 "$work/make.log" >&2
  echo "reproduce-packages: make package failed in the clone" >&2
  exit 1
fi

files=$(cd "$dist" && ls)
if [ "$files" != "$(cd "$clone/dist" && ls)" ]; then
  echo "reproduce-packages: the clone made other files:" >&2
  diff <(echo "$files") <(cd "$clone/dist" && ls) >&2 || true
  exit 1
fi
differ=0
for file in $files; do
  if cmp -s "$dist/$file" "$clone/dist/$file"; then
    echo "  same bytes: $file ($(stat -c %s "$dist/$file") bytes)"
  else
    echo "  DIFFERENT:  $file" >&2
    differ=1
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$dist/$file" "$clone/dist/$file" | head -100 >&2 || true
    fi
  fi
done
[ $differ -eq 0 ] || { echo "reproduce-packages: the packages differ" >&2; exit 1; }
echo "reproduce-packages: each of the $(wc -w <<<"$files") files is the same from $clone"
