#!/bin/sh
# The embedding of files that the build runs (cmake/EmbedFiles.cmake), on a file that holds
# the end of the raw string it would be put in: it must fail, naming the file, and write
# no source.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$here/fixtures/embed/RawStringEnd.js"
output=$(cmake -DOUTPUT="$work/embedded.cpp" -DROOT="$here/.." -DNAMESPACE=test \
  -DHEADER=test.h "-DENTRIES=kText|$file" -P "$here/../cmake/EmbedFiles.cmake" 2>&1)
status=$?
fail() { echo "$1"; echo "$output"; exit 1; }
[ $status -ne 0 ] || fail "the embedding took a file that ends its raw string"
# CMake wraps the message's lines.
echo "$output" | tr -s '\n ' '  ' | grep -q "RawStringEnd.js holds )tolvek-embed\"" ||
  fail "the embedding does not name the file and what it holds"
[ ! -e "$work/embedded.cpp" ] || fail "the embedding wrote a source all the same"
