#!/bin/sh
# docs/host-interface.md's table lists every host operation that the plug-in calls, and no
# other. The plug-in's sources (tolvekPlugin/, box/, render/) are compiled without inlining,
# so that each member of a wrapper class of host/ that they call stays a symbol of its own in
# their objects; the members the objects name, constructors aside (the host makes every
# wrapper), are compared with the names in the table's first column.
set -eu
compiler=$1
nm=$2
source=$(cd "$3" && pwd)
work=$4
doc=$source/docs/host-interface.md
rm -rf "$work"
mkdir -p "$work"

classes=$(sed -n 's/^class \([A-Za-z0-9_]*Wrapper\)\b.*/\1/p' "$source"/host/*.h | sort -u)
[ -n "$classes" ] || { echo "no wrapper class found in $source/host/"; exit 1; }
one_of=$(echo "$classes" | paste -sd '|' | sed 's/|/\\|/g')

for file in "$source"/tolvekPlugin/*.cpp "$source"/box/*.cpp "$source"/render/*.cpp; do
  object=$work/$(echo "${file#"$source"/}" | tr / _).o
  "$compiler" -std=c++20 -O0 -fno-inline -w -I"$source" -DTOLVEK_VERSION='"0"' \
    -c "$file" -o "$object"
done

# "0000000000000000 W ArrayWrapper<BallWrapper>::Get(int) const" names ArrayWrapper::Get.
"$nm" -C "$work"/*.o | sed -n 's/^[0-9a-f ]* [A-Za-z] //p' |
  sed -n "s/^\($one_of\)\(<[^>]*>\)\{0,1\}::\([A-Za-z_][A-Za-z0-9_]*\).*/\1::\3/p" |
  grep -v -e "::\($one_of\)\$" -e '::operator$' | sort -u >"$work/called"
[ -s "$work/called" ] || { echo "the plug-in's objects name no member of a wrapper class"; exit 1; }
sed -n 's/^| `\([A-Za-z0-9_]*::[A-Za-z0-9_]*\)`.*/\1/p' "$doc" | sort -u >"$work/listed"

status=0
for operation in $(comm -23 "$work/called" "$work/listed"); do
  echo "the plug-in calls $operation, which the table of $doc does not list"
  status=1
done
for operation in $(comm -13 "$work/called" "$work/listed"); do
  echo "the table of $doc lists $operation, which the plug-in does not call"
  status=1
done
[ $status -eq 0 ] && echo "the plug-in calls $(wc -l <"$work/called") host operations, each listed"
exit $status
