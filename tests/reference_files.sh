#!/bin/bash
# The manual page and the bash completion that the build writes from tolvek-sim's options:
# every option of --help is in both; man renders the page without a warning; the
# completion loads in a bash that is not interactive and completes options, files and the
# words of --trace-only. $1: tolvek-sim, $2: the manual page, $3: the completion, $4: a
# folder of this test's own.
set -eu
program=$1
page=$2
completion=$(realpath "$3")
work=$4
rm -rf "$work"
mkdir -p "$work"
fail() { echo "$*"; exit 1; }

options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
  grep -qF -- "\\fB${option//-/\\-}\\fR" "$page" || fail "the manual page lacks $option"
  grep -qE -- "[\" ]$option[\" ]" "$completion" || fail "the completion lacks $option"
done

if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns of the page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null >"$work/page.txt"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES EXAMPLES 'SEE ALSO'; do
    grep -qx "$section" "$work/page.txt" || fail "the rendered page has no $section"
  done
fi

# Each line of a case: the words before the cursor, then what completes the last, blank-separated.
mkdir -p "$work/files/scripts"
touch "$work/files/bounce.txt" "$work/files/box.cfg" "$work/files/-dash.txt"
cd "$work/files"
bash --norc --noprofile -c '
  source "$1"
  complete -p tolvek-sim | grep -qx "complete -F _tolvek_sim tolvek-sim" || { echo "not registered"; exit 1; }
  status=0
  while IFS="|" read -r line expected; do
    read -ra COMP_WORDS <<<"$line"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    [[ $line == *" " ]] && { COMP_WORDS+=(""); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); }
    COMPREPLY=()
    _tolvek_sim
    got=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | xargs)
    [[ $got == "$expected" ]] || { echo "\"$line\" completes to \"$got\", not \"$expected\""; status=1; }
  done <<"CASES"
tolvek-sim --trace|--trace --trace-only
tolvek-sim --trace-|--trace-only
tolvek-sim --trace-only Set|SetColor SetVelocity
tolvek-sim --trace-only DrawLine,li|DrawLine,line
tolvek-sim --trace-only = unl|unload
tolvek-sim --trace-only =|DrawLine Get GetGameBalls GetGameCar GetGameEventAsServer GetLocation GetSize GetVelocity HookEvent IsInFreeplay IsNull Project RegisterDrawable SetColor SetVelocity UnhookEvent UnregisterDrawables addOnValueChanged error frame getBoolValue getCvar getFloatValue getIntValue getStringValue hook line load notice registerCvar registerNotifier unload
tolvek-sim --svg b|bounce.txt box.cfg
tolvek-sim --settings = bo|bounce.txt box.cfg
tolvek-sim --settings -d|-dash.txt
tolvek-sim --csv -d|-dash.txt
tolvek-sim --plugin s|scripts
tolvek-sim --quiet |-dash.txt bounce.txt box.cfg scripts
tolvek-sim --port |
tolvek-sim -|--csv --demo --help --no-timing --plot --plugin --port --quiet --replay --serve --serve-address --settings --svg --trace --trace-only --version -h
CASES
  exit $status
' completion "$completion" || fail "the completion is wrong"
echo "$(echo "$options" | wc -l) options in the manual page and the completion, which completes them"
