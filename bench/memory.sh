#!/usr/bin/env bash
# Memory of one whole process: runs COMMAND, samples /proc/PID/smaps_rollup every 10 ms while it
# runs and prints the largest USS (private pages, clean and dirty), the largest PSS and the peak
# RSS (VmHWM), in KiB:  uss KIB pss KIB rss KIB
#   bench/memory.sh COMMAND...
# With MEMORY_SMAPS=FILE it also writes the smaps of the sample with the largest USS to FILE,
# for a budget by mapping; with MEMORY_AT=SECONDS as well, the smaps of the first sample taken
# that long after the start instead (the process at rest, say).
set -euo pipefail
"$@" >/dev/null 2>&1 &
pid=$!
best_uss=0 best_pss=0 hwm=0 at_taken=0
started=$(date +%s.%N)
while kill -0 "$pid" 2>/dev/null; do
  if r=$(cat "/proc/$pid/smaps_rollup" 2>/dev/null) && [ -n "$r" ]; then
    uss=$(awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s + 0 }' <<<"$r")
    pss=$(awk '/^Pss:/ { print $2 }' <<<"$r")
    h=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ "${h:-0}" -gt "$hwm" ] && hwm=$h
    [ "${pss:-0}" -gt "$best_pss" ] && best_pss=$pss
    if [ -n "${MEMORY_AT:-}" ]; then
      if [ "$at_taken" = 0 ] && awk -v s="$started" -v n="$(date +%s.%N)" -v a="$MEMORY_AT" 'BEGIN { exit !(n - s >= a) }'; then
        at_taken=1
        cat "/proc/$pid/smaps" >"$MEMORY_SMAPS" 2>/dev/null || true
      fi
    elif [ "$uss" -gt "$best_uss" ] && [ -n "${MEMORY_SMAPS:-}" ]; then
      cat "/proc/$pid/smaps" >"$MEMORY_SMAPS" 2>/dev/null || true
    fi
    [ "$uss" -gt "$best_uss" ] && best_uss=$uss
  fi
  sleep 0.01
done
wait "$pid" || { echo "memory.sh: the command failed" >&2; exit 1; }
echo "uss $best_uss pss $best_pss rss $hwm"
