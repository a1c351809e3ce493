#!/usr/bin/env bash
# Makes the packages of the commit checked out from its Linux and Windows builds:
#   tools/make-packages.sh RELEASE_BUILD WINDOWS_BUILD OUT
# writes into OUT the Debian package (CPack's, checked by lintian), the Windows zip, the
# source archive and SHA256SUMS over them, replacing the packages it held. Every time inside
# them is the last commit's (SOURCE_DATE_EPOCH), every owner root, every order fixed, and
# the binaries hold no path of the machine: one commit gives the same bytes wherever it is
# built. The builds must be there (make package makes them); WINDOWS_BUILD "none" makes no
# zip, as the packaging test does on a machine without the Windows build.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: tools/make-packages.sh RELEASE_BUILD WINDOWS_BUILD OUT" >&2; exit 2; }
release=$(cd "$1" && pwd)
windows=
[ "$2" = none ] || windows=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)

# Each tool, and the Debian package that brings it (tools/install-deps.sh package).
declare -A tool_package=([cpack]=cmake [dpkg-deb]=dpkg [dpkg-shlibdeps]=dpkg-dev
  [lintian]=lintian [zip]=zip [gzip]=gzip [git]=git [sha256sum]=coreutils
  [x86_64-w64-mingw32-strip]=binutils-mingw-w64-x86-64)
[ -n "$windows" ] || unset 'tool_package[x86_64-w64-mingw32-strip]'
for tool in "${!tool_package[@]}"; do
  command -v "$tool" >/dev/null || {
    echo "make-packages: $tool is missing: install ${tool_package[$tool]}" \
      "(tools/install-deps.sh package)" >&2
    exit 1
  }
done
for build in "$release" ${windows:+"$windows"}; do
  [ -f "$build/CMakeCache.txt" ] || { echo "make-packages: $build is no build" >&2; exit 1; }
done

SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# Zip stores local times: UTC makes them one everywhere.
export TZ=UTC LC_ALL=C
umask 022
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
  echo "make-packages: the working tree has changes not committed: the binaries hold them," \
    "the source archive does not" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each folder and file of a tree the last commit's time, and Debian's modes: folders and
# programs 0755, every other file 0644.
normalise() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  find "$1" -type f \( -name '*.exe' -o -name '*.dll' \) -exec chmod 0755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# The Debian package, as CPack makes it (cmake/Package.cmake), and lintian's word on it.
(cd "$release" && cpack -B "$work/deb" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(cd "$work/deb" && ls ./*.deb)
deb=${deb#./}
# Its warnings are shown, an error fails; its word on running as root is left out.
lint_status=0
lint=$(lintian --fail-on error --tag-display-limit 0 "$work/deb/$deb" 2>&1) || lint_status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$lint" || true
[ $lint_status -eq 0 ] || { echo "make-packages: lintian finds errors in $deb" >&2; exit 1; }

# The Windows zip: the programs stripped, the examples, a README.txt and a COPYRIGHT.txt
# (the Debian package's, and the compiler's runtime that the programs hold) with Windows'
# line ends, in a folder of its own named as the zip.
packages=("$deb")
if [ -n "$windows" ]; then
  zip_name=tolvek-$version-windows-x86_64
  stage=$work/windows/$zip_name
  cmake --install "$windows" --prefix "$stage" --strip >/dev/null
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$source/packaging/windows-README.txt" \
    >"$stage/README.txt"
  cat "$source/packaging/copyright" "$source/packaging/windows-runtime-copyright" |
    sed 's/$/\r/' >"$stage/COPYRIGHT.txt"
  normalise "$stage"
  (cd "$work/windows" && find "$zip_name" | sort | zip -X -9 -q "$work/$zip_name.zip" -@)
  packages+=("$zip_name.zip")
fi

# The source archive of the commit.
source_name=tolvek-$version
git -C "$source" archive --format=tar --prefix="$source_name/" HEAD | gzip -9n \
  >"$work/$source_name.tar.gz"
packages+=("$source_name.tar.gz")
mv "$work/deb/$deb" "$work/"

rm -f "$out"/tolvek[_-]*.deb "$out"/tolvek-*.zip "$out"/tolvek-*.tar.gz "$out/SHA256SUMS"
(cd "$work" && mv "${packages[@]}" "$out/")
(cd "$out" && sha256sum "${packages[@]}" >SHA256SUMS)
(cd "$out" && ls -l "${packages[@]}" SHA256SUMS)
