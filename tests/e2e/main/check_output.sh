#!/usr/bin/env bash
# Runs the app with the arguments given ($QZT_MINER ARGS...) and then checks its standard output
# (the log lines and what `dump` printed) against the checks in $QZT_CHECKS, one a line:
#   then TEXT       a line equal to TEXT comes after the line the previous `then` matched
#   once TEXT       exactly one line equals TEXT
#   count N REGEX   exactly N lines match the extended regular expression REGEX as a whole
# Blank lines and lines starting with # are skipped. Exit status: the app's when it is not 0,
# else 1 for the first check that fails, else 0. run_scenario.cmake runs it as the RUNNER, so a
# script's "# args:" and "# partners:" lines work as for any scenario.
set -uo pipefail
: "${QZT_MINER:?names the app executable}" "${QZT_CHECKS:?names the checks file}"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$QZT_MINER" "$@" >"$out"
status=$?
cat "$out"
[ "$status" -eq 0 ] || exit "$status"
mapfile -t lines <"$out"

fail() {
  echo "check_output: $QZT_CHECKS:$number: $check" >&2
  echo "  $1" >&2
  exit 1
}

after=0  # lines before this index were passed by an earlier `then`
number=0
while IFS= read -r check || [ -n "$check" ]; do
  number=$((number + 1))
  [[ -z "$check" || "$check" == \#* ]] && continue
  word=${check%% *}
  rest=${check#* }
  case "$word" in
    then)
      found=-1
      for ((i = after; i < ${#lines[@]}; i++)); do
        if [[ "${lines[i]}" == "$rest" ]]; then found=$i; break; fi
      done
      [ "$found" -ge 0 ] || fail "no such line after line $after of the output"
      after=$((found + 1))
      ;;
    once)
      n=0
      for l in "${lines[@]}"; do [[ "$l" == "$rest" ]] && n=$((n + 1)); done
      [ "$n" -eq 1 ] || fail "found $n such lines"
      ;;
    count)
      want=${rest%% *}
      regex=${rest#* }
      n=0
      for l in "${lines[@]}"; do [[ "$l" =~ ^($regex)$ ]] && n=$((n + 1)); done
      [ "$n" -eq "$want" ] || fail "found $n matching lines"
      ;;
    *) fail "unknown check \"$word\" (then, once or count)" ;;
  esac
done <"$QZT_CHECKS"
