#!/usr/bin/env bash
# Processor time of one headless run of 100,000 frames, process start and screen load included.
#   bench/headless.sh [RUNNER [SCREEN]]
# RUNNER defaults to the probe build (tests/runner) on its test screen; give build/src/shell/qzt-miner
# (and optionally a screen file) to measure the app's screen.
set -euo pipefail
cd "$(dirname "$0")/.."
runner="${1:-build/tests/runner/qzt-miner-probe}"
screen_args=()
[ $# -ge 2 ] && screen_args=(--screen "$2")
script="$(mktemp)"
trap 'rm -f "$script"' EXIT
printf 'start\nframes 100000\nexpect running\n' > "$script"
TIMEFORMAT='%U %S'
best=""
for run in 1 2 3 4 5; do
  t=$( { time "$runner" --headless --script "$script" --seed 1 "${screen_args[@]}" > /dev/null; } 2>&1 )
  cpu=$(awk '{printf "%.3f", $1 + $2}' <<<"$t")
  echo "run $run: ${cpu} s of processor time"
  if [ -z "$best" ] || awk "BEGIN{exit !($cpu < $best)}"; then best=$cpu; fi
done
echo "best of 5: ${best} s of processor time for 100000 frames ($runner)"
