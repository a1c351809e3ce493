#!/usr/bin/env bash
# The packages that tools/make-packages.sh makes of this build and the Windows build, each
# taken as a user takes it: the sums check; the Debian package, unpacked into a root of its
# own, runs the demo from another folder (the program finds the plug-in from where it is
# itself), its manual page renders and bash loads its completion, which completes; lintian
# finds no error; the Windows zip, unpacked, runs the demo under Wine from another folder
# with no DLL but Windows' own and its own; neither holds a path of the machine that built it.
#   tests/make_packages.sh RELEASE_BUILD WINDOWS_BUILD WORK
set -uo pipefail
release=$(cd "$1" && pwd)
# Without the Windows build its half is skipped, saying so, and the Debian half runs; in CI
# (CI set) the test fails.
windows=none
if [ -x "$2/bin/tolvek-sim.exe" ]; then
  windows=$(cd "$2" && pwd)
else
  echo "the Windows half is skipped: no Windows build at $2 (make test-package builds it)"
  [ -z "${CI:-}" ] || exit 1
fi
work=$3
source=$(cd "$(dirname "$0")/.." && pwd)
# The Wine prefix stays between runs: making one takes seconds.
wine_prefix=$work.wineprefix
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "FAIL: $1"
  [ -z "${2:-}" ] || printf '%s\n' "$2" | sed 's/^/  | /'
  failures=$((failures + 1))
}

dist=$work/dist
if ! made=$("$source/tools/make-packages.sh" "$release" "$windows" "$dist" 2>&1); then
  echo "tools/make-packages.sh failed:"
  echo "$made"
  exit 1
fi
sums=$(cd "$dist" && sha256sum -c SHA256SUMS 2>&1) || fail "sha256sum -c SHA256SUMS fails" "$sums"
packages=3
[ "$windows" != none ] || packages=2
[ "$(wc -l <"$dist/SHA256SUMS")" -eq $packages ] || fail "SHA256SUMS covers no $packages packages" \
  "$(cat "$dist/SHA256SUMS")"

# The demo's run in a folder of its own: it writes its picture and page there.
demo_ran() {
  local folder=$1 log=$2
  grep -q '^summary: 1800 ticks (15.00 s), 1801 frames, 5 bounces, 0 errors' "$log" &&
    [ -s "$folder/tolvek-sim.svg" ] && [ -s "$folder/tolvek-sim.html" ]
}

# The Debian package.
deb=$(ls "$dist"/tolvek_*_amd64.deb)
lint=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian finds errors in the Debian package" "$lint"
root=$work/root
dpkg-deb -x "$deb" "$root"
listing=$(dpkg-deb -c "$deb")
wrong=$(echo "$listing" | awk '$2 != "root/root" ||
  ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
  ($1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
  ($1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--")')
[ -z "$wrong" ] || fail "files of the Debian package with another owner or mode" "$wrong"
for file in usr/share/doc/tolvek/copyright usr/share/doc/tolvek/changelog.Debian.gz \
  usr/share/man/man1/tolvek-sim.1.gz usr/share/bash-completion/completions/tolvek-sim \
  usr/share/doc/tolvek/examples/demo.txt; do
  [ -f "$root/$file" ] || fail "the Debian package has no $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
  fail "the Debian package's Depends lacks the C and C++ libraries" "$depends"

mkdir -p "$work/linux-run"
if ! (cd "$work/linux-run" && "$root/usr/bin/tolvek-sim" --demo --no-timing >log.txt 2>&1); then
  fail "the installed tolvek-sim --demo fails" "$(cat "$work/linux-run/log.txt")"
elif ! demo_ran "$work/linux-run" "$work/linux-run/log.txt"; then
  fail "the installed tolvek-sim --demo did not run the demo" "$(cat "$work/linux-run/log.txt")"
fi

# In a locale every Debian has: man's word on a locale missing is no warning of the page's.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
  "$root/usr/share/man/man1/tolvek-sim.1.gz" 2>&1 >"$work/man.txt")
[ -z "$manual" ] || fail "man warns about the manual page" "$manual"
grep -q -- '--demo' "$work/man.txt" || fail "the manual page tells nothing of --demo" \
  "$(head -20 "$work/man.txt")"

# Bash with bash-completion, as a terminal has it, loads the completion and asks it for
# what follows "tolvek-sim --de".
completed=$(bash --norc -c '
  source /usr/share/bash-completion/bash_completion || exit 1
  source "$1" || exit 1
  registered=$(complete -p tolvek-sim) || exit 1
  function=$(echo "$registered" | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
  if [ -n "$function" ]; then
    COMP_WORDS=(tolvek-sim --de) COMP_CWORD=1 COMP_LINE="tolvek-sim --de" COMP_POINT=15
    "$function" tolvek-sim --de tolvek-sim
    printf "%s\n" "${COMPREPLY[@]}"
  else
    options=${registered#complete }
    eval "compgen ${options% tolvek-sim} -- --de"
  fi' bash \
  "$root/usr/share/bash-completion/completions/tolvek-sim" 2>&1) ||
  fail "bash does not load the completion" "$completed"
grep -qx -- '--demo' <<<"$completed" || fail "tolvek-sim --de does not complete to --demo" \
  "$completed"

# The Windows zip.
binaries=("$root/usr/bin/tolvek-sim" "$root"/usr/lib/tolvek/*)
if [ "$windows" != none ]; then
  zip=$(ls "$dist"/tolvek-*-windows-x86_64.zip)
  unzip -q "$zip" -d "$work/windows"
  folder=$(ls -d "$work"/windows/*/)
  folder=${folder%/}
  [ "$(basename "$folder")" = "$(basename "$zip" .zip)" ] ||
    fail "the zip's folder is not named as the zip" "$(ls "$work/windows")"
  for file in tolvek-sim.exe tolvekPlugin.dll README.txt COPYRIGHT.txt examples/demo.txt; do
    [ -f "$folder/$file" ] || fail "the zip has no $file"
  done
  for text in README.txt COPYRIGHT.txt; do
    lines=$(wc -l <"$folder/$text")
    crlf=$(grep -c $'\r$' "$folder/$text")
    [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] ||
      fail "$text's lines do not all end in CRLF ($crlf of $lines)"
  done
  # Windows' own DLLs, as the programs name them; any other must be in the folder.
  for binary in "$folder"/*.exe "$folder"/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
      case ${dll,,} in
        kernel32.dll | msvcrt.dll | ws2_32.dll | mswsock.dll | advapi32.dll | user32.dll) ;;
        *) [ -f "$folder/$dll" ] || fail "$(basename "$binary") needs $dll, which the zip lacks" ;;
      esac
    done
  done
  mkdir -p "$work/windows-run"
  # WINEPATH unset: no DLL of the build's or the compiler's is found but those in the folder.
  if ! (cd "$work/windows-run" && env -u WINEPATH WINEPREFIX="$wine_prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d' \
    wine "$folder/tolvek-sim.exe" --demo --no-timing 2>/dev/null | tr -d '\r' >log.txt); then
    fail "tolvek-sim.exe --demo fails under Wine" "$(cat "$work/windows-run/log.txt")"
  elif ! demo_ran "$work/windows-run" "$work/windows-run/log.txt"; then
    fail "tolvek-sim.exe --demo did not run the demo" "$(cat "$work/windows-run/log.txt")"
  fi
  binaries+=("$folder"/*.exe "$folder"/*.dll)
fi

# No binary holds the folder of the sources or of a build.
builds=(-e "$source" -e "$release")
[ "$windows" = none ] || builds+=(-e "$windows")
for binary in "${binaries[@]}"; do
  found=$(strings -a "$binary" | grep -F "${builds[@]}" | head -3)
  [ -z "$found" ] || fail "$(basename "$binary") holds a path of this machine" "$found"
done

# The source archive: the commit's files under tolvek-VERSION/.
archive=$(ls "$dist"/tolvek-*.tar.gz)
prefix=$(basename "$archive" .tar.gz)/
entries=$(tar -tzf "$archive")
[ -z "$(grep -v "^$prefix" <<<"$entries")" ] || fail "the source archive holds files outside $prefix"
[ "$(grep -c -v '/$' <<<"$entries")" -eq "$(git -C "$source" ls-tree -r HEAD | wc -l)" ] ||
  fail "the source archive does not hold the commit's files"

[ $failures -eq 0 ] || { echo "$failures checks of the packages failed"; exit 1; }
[ "$windows" != none ] || echo "the Debian half passes; the Windows half was skipped"
