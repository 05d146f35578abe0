#!/usr/bin/env bash
# A whole window under Xvfb with a long document: the supply document served as SIZE bytes in one
# paragraph (no line break: the worst case for wrapping) by a plain http server on loopback.
# Prints the time from the request for the document to its line in the window's log, and the
# time the window takes to end after SIGTERM (the orderly end that saves), a second after the
# document arrived.
#   bench/window_long_document.sh [BUILD_DIR] [SIZE]      (defaults: build, 4194304)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
size="${2:-4194304}"
miner="$build/src/shell/qzt-miner"
[ -x "$miner" ] || { echo "build qzt-miner first (cmake --build $build)" >&2; exit 2; }
for tool in Xvfb python3; do command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }; done

work="$(mktemp -d)"
xvfb="" server="" app=""
cleanup() {
  for pid in $app $server $xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_STATE_HOME="$work/state"

cp -r assets/content "$work/content"
python3 - "$work/content/vantorminer/supply.txt" "$size" <<'PY'
import sys
words = b"rented by the second. "
size = int(sys.argv[2])
open(sys.argv[1], "wb").write((b"A long document: " + words * (size // len(words) + 1))[:size])
PY
python3 -m http.server --bind 127.0.0.1 --directory "$work/content" 0 >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the http server did not start" >&2; exit 2; }

"$miner" --headless --store "$work/store.sqlite" --script tests/window/past_first_run.txt >/dev/null
now() { date +%s.%N; }
t0="$(now)"
"$miner" --store "$work/store.sqlite" --scale 1 --content-base "http://127.0.0.1:$port" \
  --relay-base "http://127.0.0.1:$port" >/dev/null 2>&1 &
app=$!
log="$XDG_STATE_HOME/qzt-miner/window.log"
for _ in $(seq 600); do grep -qs '^A long document: ' "$log" && break; sleep 0.05; done
grep -qs '^A long document: ' "$log" || { echo "the document did not arrive" >&2; exit 1; }
t1="$(now)"
sleep 1
t2="$(now)"
kill -TERM "$app"
status=0
wait "$app" || status=$?
t3="$(now)"
app=""
printf 'document of %s bytes: in the log after %.2f s; SIGTERM ended the window in %.3f s (status %s)\n' \
  "$size" "$(echo "$t1 - $t0" | bc)" "$(echo "$t3 - $t2" | bc)" "$status"
