#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz, runs each over its stored corpus
# (fuzz/corpus/TARGET/, one input a file: seeds, and inputs that once failed), then fuzzes
# each for SECONDS (default 60) from those and from a scratch corpus seeded from the example
# scripts, or from the built plug-in library (and the Windows one, when build/windows has
# it) for the library file checks. What the fuzzing finds new stays in the scratch corpus,
# build/fuzz/corpus. Exits non-zero when any target crashed or reported, on a stored input or
# a new one; the input that did it is kept in build/fuzz/artifacts.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
compiler=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compiler" ]; then
  echo "fuzz/run.sh: clang++ is not installed" >&2
  exit 2
fi

build=build/fuzz
targets=(fuzz_console_script fuzz_move_center fuzz_settings_file fuzz_library_file
  fuzz_page_messages)
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-$(command -v ninja >/dev/null && echo Ninja || echo "Unix Makefiles")}

# Every library carries the fuzzer's coverage and the sanitizers, the plug-in included; the
# fuzz executables add libFuzzer itself. Any undefined behaviour ends the run.
cmake -S . -B "$build" \
  -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  -DTOLVEK_WERROR=ON \
  -DTOLVEK_TESTS=OFF \
  -DTOLVEK_FUZZ=ON
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

stored=fuzz/corpus
corpus=$build/corpus
mkdir -p "$build/artifacts" "$build/tmp"
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target"
done
for target in fuzz_console_script fuzz_settings_file; do
  cp examples/*.txt examples/settings.cfg "$corpus/$target/"
done
# The page's messages: each example line as a page sends it.
for script in examples/*.txt; do
  grep -v '^#' "$script" | sed 's/\\/\\\\/g; s/"/\\"/g; s/.*/{"type":"line","text":"&"}/' \
    >"$corpus/fuzz_page_messages/$(basename "$script")"
done
cp "$build/bin/tolvekPlugin.so" "$corpus/fuzz_library_file/"
if [ -f build/windows/bin/tolvekPlugin.dll ]; then
  cp build/windows/bin/tolvekPlugin.dll "$corpus/fuzz_library_file/"
fi

# The harnesses' scratch files stay in the build tree, even those of a crashed input.
export TMPDIR=$PWD/$build/tmp
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Each target's options: the script and message harnesses run the first 4096 bytes of an
# input only; the library checks take inputs as long as their longest seed.
options_of() {
  local target=$1
  options=(-timeout=10 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-")
  case $target in
    fuzz_move_center) ;;
    fuzz_library_file)
      options+=(-max_len="$(find "$corpus/$target" "$stored/$target" -type f -printf '%s\n' |
        sort -n | tail -1)")
      ;;
    fuzz_page_messages) options+=(-max_len=4096 -dict=fuzz/page.dict) ;;
    *) options+=(-max_len=4096 -dict=fuzz/console.dict) ;;
  esac
}

failed=()
# Every stored input once (-runs=0 runs the corpus it is given and no more), so that an
# input that once failed fails at once, whatever the fuzzing after would find.
for target in "${targets[@]}"; do
  [ -d "$stored/$target" ] || continue
  options_of "$target"
  echo "fuzz: $target over its $(find "$stored/$target" -type f | wc -l) stored inputs"
  "$build/bin/$target" "${options[@]}" -runs=0 "$stored/$target" || failed+=("$target (stored)")
done
# New inputs go to the first folder given, the scratch corpus; the stored one is read only.
for target in "${targets[@]}"; do
  options_of "$target"
  echo "fuzz: $target for $seconds s"
  folders=("$corpus/$target")
  [ -d "$stored/$target" ] && folders+=("$stored/$target")
  "$build/bin/$target" "${options[@]}" -max_total_time="$seconds" "${folders[@]}" ||
    failed+=("$target")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs are in $build/artifacts" >&2
  exit 1
fi
echo "fuzz: every stored input passed, and every target ran $seconds s without a finding"
