#!/bin/sh
# The version and commit that --version names (cmake/VersionSource.cmake): the version
# given and, in a git checkout, the commit's twelve digits, written again only when the
# commit changes; for sources without their history, even unpacked inside another
# repository, no commit. $1: cmake, $2: the top of the tree, $3: a folder of this test's
# own inside the checkout.
set -eu
cmake=$1
root=$2
work=$3
script=$root/cmake/VersionSource.cmake
rm -rf "$work"
mkdir -p "$work/unpacked"
fail() { echo "$*"; exit 1; }
revision() { sed -n 's/^const char\* const kRevision = "\(.*\)";$/\1/p' "$1"; }

if git -C "$root" rev-parse --git-dir >/dev/null 2>&1 && [ -e "$root/.git" ]; then
  "$cmake" -DROOT="$root" -DOUTPUT="$work/checkout.cpp" -DVERSION=4.5 -P "$script"
  commit=$(git -C "$root" rev-parse --short=12 HEAD)
  case $(revision "$work/checkout.cpp") in
    "$commit" | *-g"$commit") ;;
    *) fail "the checkout's revision \"$(revision "$work/checkout.cpp")\" names not $commit" ;;
  esac
  touch -d @0 "$work/checkout.cpp"
  "$cmake" -DROOT="$root" -DOUTPUT="$work/checkout.cpp" -DVERSION=4.5 -P "$script"
  [ "$(stat -c %Y "$work/checkout.cpp")" = 0 ] || fail "the same commit wrote the source again"
fi
"$cmake" -DROOT="$work/unpacked" -DOUTPUT="$work/unpacked.cpp" -DVERSION=4.5 -P "$script"
grep -qx 'const char\* const kVersion = "4.5";' "$work/unpacked.cpp" &&
  grep -qx 'const char\* const kRevision = "";' "$work/unpacked.cpp" ||
  fail "sources without their history got a commit, or not the version: $(cat "$work/unpacked.cpp")"
echo "revision: ${commit:-none, not a checkout}; none for sources unpacked without one"
