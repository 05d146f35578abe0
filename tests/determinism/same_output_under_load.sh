#!/usr/bin/env bash
# Runs scenario scripts several times each while other processes keep every core busy, and
# checks that each run gives the same standard output, standard error, exit status (and, for a
# screenshot, the same PNG) byte for byte as the first.
#   same_output_under_load.sh MINER PARTNERS WORK RUNS SCRIPT[=shot]...
# Every script runs against a fresh qzt-partners (tests/with-partners) started with its
# "# partners:" options, with a seed and a start time unless its "# args:" give their own. The
# "# args:" are used as run_scenario.cmake uses them, with @WORK@ a scratch folder emptied before
# each run (so paths in the output stay the same) and @SOURCE@ the source tree; the first run
# must end with its "# expect-exit:" status (default 0).
# SCRIPT=shot runs the script with --screenshot as well and compares the pictures too.
set -euo pipefail
miner=$1 partners=$2 work=$3 runs=$4
shift 4
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
with_partners="$source_dir/tests/with-partners"

# The load: one busy loop per core, at the same priority as the runs, for as long as they last.
loaders=()
stop_loaders() {
  for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_loaders EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  loaders+=($!)
done

header() {  # the options of the script's "# NAME:" line, with @WORK@ and @SOURCE@ filled in
  local line
  line=$(head -n 5 "$1" | sed -n "s/^# $2:\\(.*\\)\$/\\1/p" | head -n 1)
  line=${line//@WORK@/$work/run}
  echo "${line//@SOURCE@/$source_dir}"
}

failed=0
for case in "$@"; do
  script=${case%%=*}
  shot=""
  [ "$case" != "$script" ] && shot=${case#*=}
  name=$(basename "$script")
  read -r -a partner_args <<<"$(header "$script" partners)"
  read -r -a args <<<"$(header "$script" args)"
  # A fixed seed and start time unless the script gives its own (a repeated option's last value wins).
  args=(--seed 1 --now 2026-12-23T14:07:00 "${args[@]}")
  [ -n "$shot" ] && args+=(--screenshot "$work/run/shot.png")
  for run in $(seq "$runs"); do
    rm -rf "$work/run" && mkdir -p "$work/run"
    set +e
    "$with_partners" "$partners" "${partner_args[@]}" -- \
      "$miner" --headless --script "$script" "${args[@]}" >"$work/out" 2>"$work/err"
    echo "exit status $?" >"$work/status"
    set -e
    : >"$work/shot"
    if [ -n "$shot" ]; then
      if [ ! -s "$work/run/shot.png" ]; then
        echo "$name: run $run drew no screenshot" >&2
        cat "$work/err" >&2
        failed=1
        continue
      fi
      cp "$work/run/shot.png" "$work/shot"
    fi
    if [ "$run" -eq 1 ]; then
      expected="exit status $(header "$script" expect-exit | tr -d ' ')"
      [ "$expected" = "exit status " ] && expected="exit status 0"
      if [ "$(cat "$work/status")" != "$expected" ]; then
        echo "$name: $(cat "$work/status"), expected $expected" >&2
        cat "$work/err" >&2
        failed=1
      fi
      for part in out err status shot; do cp "$work/$part" "$work/first.$part"; done
      echo "$name: $(cat "$work/status"), $(wc -l <"$work/out") lines of output${shot:+, a screenshot of $(wc -c <"$work/shot") bytes}"
      continue
    fi
    for part in out err status shot; do
      if ! cmp -s "$work/first.$part" "$work/$part"; then
        echo "$name: run $run differs from run 1 in its $part:" >&2
        diff -u "$work/first.$part" "$work/$part" | head -n 20 >&2 || true
        failed=1
      fi
    done
  done
done
[ "$failed" -eq 0 ] && echo "every run gave the same output, byte for byte"
exit "$failed"
