#!/usr/bin/env bash
# Installs the Debian packages that a target needs and this machine lacks, through apt-get
# (and sudo when not root), saying so in one line; prints nothing when all are there.
#   tools/install-deps.sh [--dry-run] [--for WHAT] TARGET...
# TARGET is one of:
#   build     make demo, make build, make docs
#   test      make test, make test-asan, make bench (and the build's packages)
#   windows   make windows and the Windows tests under Wine (and the build's packages)
#   fuzz      make fuzz (and the build's packages)
#   package   make package and its test, asked for with windows (and the build's packages)
#   ci        .ci/run: all of the above, and what CI's own steps use
# --dry-run says what would be installed and installs nothing; --for names what asked for
# the packages in that line ("make demo"). In the environment, NO_INSTALL=1 skips all of it,
# and INSTALL_DEPS_ASSUME_MISSING=1 takes every package as missing (a dry run then lists a
# target's whole list).
set -euo pipefail

# Each target takes in the packages of the targets named here.
declare -A takes_in=([build]="" [test]="build" [windows]="build" [fuzz]="build"
  [package]="build" [ci]="test windows fuzz package")

# One line a package: its Debian name, the targets that need it (a target also gets the
# packages of those it takes in), and what it is for.
read -r -d '' packages_table <<'END' || true
cmake                        build        configures and drives the build (3.25)
g++                          build        the compiler, C++20
make                         build        the front over the CMake presets
ninja-build                  build        the generator the Makefile prefers
binutils                     build        nm, which the exports test reads the library with
libedit-dev                  build        the line editor of tolvek-sim's console
libcli11-dev                 build        tolvek-sim's command line
libgtest-dev                 test         the test suites
libgmock-dev                 test         the test suites' matchers
googletest                   test,windows GoogleTest's sources, which the Windows build compiles
libbenchmark-dev             test         make bench
valgrind                     test         the demo under Valgrind, and the instruction counts
nodejs                       test         drives the browser test
chromium                     test         the replay page's test, headless
librsvg2-bin                 test         rsvg-convert: pictures to PNG, to look at
man-db                       test,package man, which renders the manual page in its tests
g++-mingw-w64-x86-64-posix   windows      the Windows cross compiler
wine                         windows      runs the Windows tests
wine64                       windows      the 64-bit half of Wine
wine64-preloader             windows      reserves Wine's fixed addresses before anything maps there
clang-14                     fuzz         the fuzz targets' compiler
libclang-rt-14-dev           fuzz         libFuzzer's runtime, which clang-14 only recommends
libboost-dev                 build        Boost.Beast and Asio, for tolvek-sim --serve
nlohmann-json3-dev           build        reads the messages of tolvek-sim --serve's page
dpkg-dev                     package      dpkg-shlibdeps, which finds the Debian package's Depends
lintian                      package      checks the Debian package
zip                          package      packs the Windows zip
unzip                        package      unpacks it in the packaging test
git                          package      the source archive, and the commit's time
bash-completion              package      loads the completion in the packaging test
jq                           ci           reads JSON on the command line
tmux                         ci           the console at 80 columns, as a person sees it
END

usage() {
  echo "usage: tools/install-deps.sh [--dry-run] [--for WHAT] TARGET..." \
    "(TARGET: build, test, windows, fuzz, package or ci)" >&2
  exit 2
}

[ "${NO_INSTALL:-0}" = 1 ] && exit 0

dry_run=0
asked_by=""
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --dry-run) dry_run=1 ;;
    --for)
      [ $# -ge 2 ] || usage
      asked_by=$2
      shift
      ;;
    -*) usage ;;
    *)
      [ -n "${takes_in[$1]+set}" ] || { echo "install-deps: no target '$1'" >&2; usage; }
      targets+=("$1")
      ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || usage
asked_by=${asked_by:-${targets[*]}}

# The targets given and all that they take in.
declare -A wanted=()
add_target() {
  [ -z "${wanted[$1]+set}" ] || return 0
  wanted[$1]=1
  local inner
  for inner in ${takes_in[$1]}; do add_target "$inner"; done
}
for target in "${targets[@]}"; do add_target "$target"; done

needed=()
while read -r package package_targets _; do
  [ -n "$package" ] || continue
  for target in ${package_targets//,/ }; do
    if [ -n "${wanted[$target]+set}" ]; then
      needed+=("$package")
      break
    fi
  done
done <<<"$packages_table"

# Installed means dpkg's status says so exactly: a package half installed, or removed with
# its configuration kept, is not.
installed() {
  local status
  status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
  [[ $'\n'$status$'\n' == *$'\ninstall ok installed\n'* ]]
}
missing=()
for package in "${needed[@]}"; do
  if [ "${INSTALL_DEPS_ASSUME_MISSING:-0}" = 1 ] || ! command -v dpkg-query >/dev/null ||
    ! installed "$package"; then
    missing+=("$package")
  fi
done
if [ $dry_run = 1 ]; then
  echo "install-deps: would install ${missing[*]:-nothing} (for $asked_by)"
  exit 0
fi
[ ${#missing[@]} -gt 0 ] || exit 0

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-deps: this machine has no apt-get or no dpkg, so it cannot install the Debian" \
    "packages that $asked_by needs: ${missing[*]}. Install them (or what this system calls" \
    "them) by hand, then run again with NO_INSTALL=1." >&2
  exit 1
fi
as_root=()
if [ "$EUID" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: installing ${missing[*]} (for $asked_by) needs root, and this" \
      "machine has no sudo: run 'apt-get install ${missing[*]}' as root, or set NO_INSTALL=1" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]} (for $asked_by)${as_root:+, through sudo}"
# apt-get's own lines are shown only when it fails.
apt() {
  local output
  if ! output=$("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y \
    -o DPkg::Lock::Timeout=300 "$@" 2>&1 </dev/null); then
    printf '%s\n' "$output" >&2
    echo "install-deps: 'apt-get $1' failed, and nothing more was installed" >&2
    exit 1
  fi
}
apt update
apt install --no-install-recommends "${missing[@]}"
