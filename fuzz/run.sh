#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for SECONDS (default
# 60) on a scratch corpus seeded from the example scripts, or from the built plug-in library
# (and the Windows one, when build/windows has it) for the library file checks, and from the
# target's stored corpus, fuzz/corpus/TARGET/: the inputs that once found a fault, kept so
# that every run tries them again. Exits non-zero when any target crashed or reported; the
# input that did it is kept in build/fuzz/artifacts.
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

corpus=$build/corpus
mkdir -p "$build/artifacts" "$build/tmp"
for target in fuzz_console_script fuzz_settings_file; do
  mkdir -p "$corpus/$target"
  cp examples/*.txt examples/settings.cfg "$corpus/$target/"
done
# The page's messages: each example line as a page sends it, and one of each other kind.
mkdir -p "$corpus/fuzz_page_messages"
for script in examples/*.txt; do
  grep -v '^#' "$script" | sed 's/\\/\\\\/g; s/"/\\"/g; s/.*/{"type":"line","text":"&"}/' \
    >"$corpus/fuzz_page_messages/$(basename "$script")"
done
printf '%s\n' '{"type":"complete","text":"tolvek_x"}' '{"type":"replay"}' '{"type":"line"}' \
  '{"type":"line","text":"tolvek_x_size \u0036\u0030\u0030"}' >"$corpus/fuzz_page_messages/kinds"
mkdir -p "$corpus/fuzz_move_center"
seeds=("x 300" "  z -50  " "X abc" "x 12345678901" "" "   " "y +20" $'x\t7' "z-2147483648" "x 3OO"
  "w 5" "Y 12abc")
for i in "${!seeds[@]}"; do
  printf '%s' "${seeds[$i]}" >"$corpus/fuzz_move_center/seed-$i"
done

mkdir -p "$corpus/fuzz_library_file"
cp "$build/bin/tolvekPlugin.so" "$corpus/fuzz_library_file/"
if [ -f build/windows/bin/tolvekPlugin.dll ]; then
  cp build/windows/bin/tolvekPlugin.dll "$corpus/fuzz_library_file/"
fi

for stored in fuzz/corpus/*/; do
  target=$(basename "$stored")
  mkdir -p "$corpus/$target"
  cp "$stored"* "$corpus/$target/"
done

# The harnesses' scratch files stay in the build tree, even those of a crashed input.
export TMPDIR=$PWD/$build/tmp
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for target in "${targets[@]}"; do
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
    -artifact_prefix="$build/artifacts/$target-")
  # The script and message harnesses run the first 4096 bytes of an input only; the library
  # checks take inputs as long as their longest seed.
  case $target in
    fuzz_move_center) ;;
    fuzz_library_file)
      options+=(-max_len="$(for seed in "$corpus/$target"/*; do wc -c <"$seed"; done | sort -n | tail -1)")
      ;;
    fuzz_page_messages) options+=(-max_len=4096 -dict=fuzz/page.dict) ;;
    *) options+=(-max_len=4096 -dict=fuzz/console.dict) ;;
  esac
  echo "fuzz: $target for $seconds s"
  "$build/bin/$target" "${options[@]}" "$corpus/$target" || failed+=("$target")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs are in $build/artifacts" >&2
  exit 1
fi
echo "fuzz: every target ran $seconds s without a finding"
