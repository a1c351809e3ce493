#!/usr/bin/env bash
# tools/install-deps.sh decides what to install without installing anything: apt-get,
# dpkg-query and sudo are stand-ins here that record how they were called, so no case needs
# root or touches the machine's packages.
set -u
script=$(cd "$(dirname "$0")/../tools" && pwd)/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-ins, alone on PATH with the shell and env: dpkg-query calls a package installed
# unless FAKE_MISSING names it (then left half installed), apt-get records its arguments and
# fails when FAKE_APT_FAILS is set, sudo runs its command.
stubs=$work/stubs
mkdir -p "$stubs"
ln -s "$(command -v bash)" "$stubs/bash"
ln -s "$(command -v env)" "$stubs/env"
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
for package; do :; done
case " ${FAKE_MISSING:-} " in
  *" $package "*) echo "install reinstreq half-installed" ;;
  *) echo "install ok installed" ;;
esac
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$APT_LOG"
[ -z "${FAKE_APT_FAILS:-}" ] || { echo "E: Unable to locate package"; exit 100; }
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs/dpkg-query" "$stubs/apt-get" "$stubs/sudo"
# Only the shell: neither apt-get nor dpkg.
bare=$work/bare
mkdir -p "$bare"
ln -s "$(command -v bash)" "$bare/bash"

failures=0
fail() {
  echo "FAIL: $1"
  [ -z "${2:-}" ] || echo "$2" | sed 's/^/  | /'
  failures=$((failures + 1))
}

# Runs the script with PATH (a folder above) and the environment assignments before --,
# keeping its output in $out, its status in $status and apt-get's calls in $apt.
run() {
  local path=$1 assignments=()
  shift
  while [ "$1" != -- ]; do
    assignments+=("$1")
    shift
  done
  shift
  : >"$work/apt.log"
  out=$(env -i PATH="$path" APT_LOG="$work/apt.log" "${assignments[@]}" bash "$script" "$@" 2>&1)
  status=$?
  apt=$(cat "$work/apt.log")
}

# The packages of the line 'install-deps: would install A B (for ...)' or
# 'install-deps: installing A B (for ...)', one a line, sorted.
packages_of() {
  echo "$1" | sed -n 's/^install-deps: \(would install\|installing\) \(.*\) (for .*$/\2/p' |
    tr ' ' '\n' | sort
}

# Each target's whole list, and that each takes in the smaller ones.
for target in build test windows fuzz package ci; do
  run "$stubs" INSTALL_DEPS_ASSUME_MISSING=1 -- --dry-run "$target"
  packages_of "$out" >"$work/$target.list"
  [ $status -eq 0 ] && [ -s "$work/$target.list" ] ||
    fail "a dry run of $target lists no packages (status $status)" "$out"
  [ -z "$apt" ] || fail "a dry run of $target ran apt-get" "$apt"
  [ -z "$(uniq -d "$work/$target.list")" ] || fail "$target lists a package twice" "$out"
  echo "$target: $(wc -l <"$work/$target.list") packages"
done
subset() {
  extra=$(comm -23 "$work/$1.list" "$work/$2.list")
  [ -z "$extra" ] || fail "$2 lacks packages of $1: $extra"
}
subset build test
subset test ci
subset build windows
subset windows ci
subset build fuzz
subset fuzz ci
subset build package
subset package ci

# Two targets at once install the packages of both, each once.
run "$stubs" INSTALL_DEPS_ASSUME_MISSING=1 -- --dry-run build fuzz ci
[ "$(packages_of "$out")" = "$(cat "$work/ci.list")" ] ||
  fail "build, fuzz and ci together do not list ci's packages once each" "$out"

# Installing: one line, then apt-get update and a non-interactive install of what is missing.
# A package half installed counts as missing.
run "$stubs" FAKE_MISSING="libedit-dev cmake" -- --for "make demo" build
line="install-deps: installing cmake libedit-dev (for make demo)"
[ "$(id -u)" -eq 0 ] || line="$line, through sudo"
[ $status -eq 0 ] && [ "$out" = "$line" ] ||
  fail "installing two missing packages does not say so in one line (status $status)" "$out"
expected="DEBIAN_FRONTEND=noninteractive -q -y -o DPkg::Lock::Timeout=300 update
DEBIAN_FRONTEND=noninteractive -q -y -o DPkg::Lock::Timeout=300 install --no-install-recommends cmake libedit-dev"
[ "$apt" = "$expected" ] || fail "apt-get was not called to install just the missing two" "$apt"

# When everything is installed: no output, no apt-get, not even its update.
run "$stubs" -- ci
[ $status -eq 0 ] && [ -z "$out" ] && [ -z "$apt" ] ||
  fail "with every package installed it still says or runs something (status $status)" "$out$apt"

# A failing apt-get fails the script, showing apt-get's own words.
run "$stubs" FAKE_MISSING=cmake FAKE_APT_FAILS=1 -- build
[ $status -ne 0 ] && echo "$out" | grep -q "Unable to locate package" ||
  fail "a failed apt-get did not fail the script with its message (status $status)" "$out"

# NO_INSTALL=1: nothing at all, even with every package missing.
run "$stubs" NO_INSTALL=1 INSTALL_DEPS_ASSUME_MISSING=1 -- ci
[ $status -eq 0 ] && [ -z "$out" ] && [ -z "$apt" ] ||
  fail "NO_INSTALL=1 did not skip everything (status $status)" "$out$apt"

# No apt-get nor dpkg: a message naming every package of the target, and a failure.
run "$bare" -- --for "make demo" build
listed=$(echo "$out" | sed -n 's/.*needs: \(.*\)\. Install them.*/\1/p' | tr ' ' '\n' | sort)
[ $status -ne 0 ] && echo "$out" | grep -q "no apt-get" &&
  [ "$listed" = "$(cat "$work/build.list")" ] ||
  fail "without apt-get it does not stop naming build's packages (status $status)" "$out"

# A target that does not exist is refused.
run "$stubs" -- bogus
[ $status -eq 2 ] && echo "$out" | grep -q "no target 'bogus'" ||
  fail "an unknown target is not refused (status $status)" "$out"

[ $failures -eq 0 ] || exit 1
echo "install-deps: every case as expected"
