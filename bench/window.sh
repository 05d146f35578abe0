#!/usr/bin/env bash
# Figures of the window under Xvfb: processor time of an idle stretch on the main screen with the
# ticker stopped and with it moving, peak memory, and the time from start to the first frame.
#   bench/window.sh [BUILD_DIR] [SECONDS]      (defaults: build, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-60}"
miner="$build/src/shell/qzt-miner"
[ -x "$miner" ] || { echo "build qzt-miner first (cmake --build $build)" >&2; exit 2; }
for tool in Xvfb bc; do command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }; done

work="$(mktemp -d)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

# The app's screen, and a copy whose ticker stands still.
cp -r assets "$work/assets"
sed -i 's/"scrollSpeed": *[0-9-]*/"scrollSpeed": 0/' "$work/assets/screen/ticker.json"
grep -q '"scrollSpeed": 0' "$work/assets/screen/ticker.json" || { echo "no ticker speed to stop" >&2; exit 2; }

hz="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {  # NAME SCREEN
  local name="$1" screen="$2" store="$work/$1.sqlite"
  "$miner" --headless --store "$store" --script tests/window/past_first_run.txt >/dev/null
  QZT_WINDOW_STATS=1 "$miner" --store "$store" --scale 1 --screen "$screen" >/dev/null 2>"$work/$name.err" &
  local pid=$!
  sleep 3  # start-up and the first frames are not idle time
  local t0 t1
  t0="$(cpu_ticks "$pid")"
  sleep "$seconds"
  t1="$(cpu_ticks "$pid")"
  local peak
  peak="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")"
  # With WINDOW_SMAPS=PREFIX, each process's mappings for a budget by part.
  if [ -n "${WINDOW_SMAPS:-}" ]; then cat "/proc/$pid/smaps" >"$WINDOW_SMAPS.$name" 2>/dev/null || true; fi
  kill -TERM "$pid"
  wait "$pid" || true
  local first
  first="$(sed -n 's/^window: first frame after \([0-9.]*\) ms$/\1/p' "$work/$name.err")"
  local redraws
  redraws="$(sed -n 's/^window: \(.*\)$/\1/p' "$work/$name.err" | tail -1)"
  printf '%-16s cpu %6.2f %% of a core   peak memory %6.1f MiB   first frame %7s ms   (%s)\n' "$name" \
    "$(echo "scale=4; ($t1 - $t0) * 100 / $hz / $seconds" | bc)" "$(echo "scale=1; $peak / 1024" | bc)" "$first" "$redraws"
}

# The floors: a bare SDL window of the same size and hints, waiting on events or waking at 60 Hz.
measure_floor() {  # NAME MODE
  local name="$1" mode="$2" floor="$build/bench/floor_bare_window"
  [ -x "$floor" ] || return 0
  "$floor" "$mode" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  local t0 t1 peak
  t0="$(cpu_ticks "$pid")"
  sleep "$seconds"
  t1="$(cpu_ticks "$pid")"
  peak="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")"
  if [ -n "${WINDOW_SMAPS:-}" ]; then cat "/proc/$pid/smaps" >"$WINDOW_SMAPS.$name" 2>/dev/null || true; fi
  kill -TERM "$pid"
  wait "$pid" || true
  printf '%-16s cpu %6.2f %% of a core   peak memory %6.1f MiB\n' "$name" \
    "$(echo "scale=4; ($t1 - $t0) * 100 / $hz / $seconds" | bc)" "$(echo "scale=1; $peak / 1024" | bc)"
}

echo "qzt-miner window, 420x860, SDL software renderer, Xvfb, ${seconds} s each"
measure ticker-stopped "$work/assets/screen.json"
measure ticker-moving "$PWD/assets/screen.json"
measure_floor floor-wait wait
measure_floor floor-60hz 60hz
