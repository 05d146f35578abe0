# Sourced by the window tests under Xvfb: checks for Xvfb and xdotool, makes a work folder ($work,
# with the window's log state in it), starts a display of the test's own and exports DISPLAY. At
# exit it ends the process in $run (the test's window, if it set one), then Xvfb, and removes the
# work folder. `wait_for_dump` waits on a running window's state instead of sleeping.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: tools/install-deps installs it" >&2; exit 1; }
done

work="$(mktemp -d)"
export XDG_STATE_HOME="$work/state"  # the window's log and a partner server's state stay here
xvfb=""
run=""
cleanup() {
  [ -n "$run" ] && kill -TERM "$run" 2>/dev/null || true
  [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# wait_for_dump PID DUMP PATTERN: asks the window PID (started with --dump-on-exit DUMP) for its
# dump with SIGUSR1 until a line of it matches the extended regular expression PATTERN whole;
# fails after 60 s, showing the last dump. Each step of a test waits so for its result before it
# sends the next input, as a person looks before the next tap.
wait_for_dump() {
  local pid="$1" dump="$2" pattern="$3"
  for _ in $(seq 600); do
    kill -USR1 "$pid" 2>/dev/null || { echo "the window ended while waiting for /$pattern/"; return 1; }
    sleep 0.1
    grep -Eqx -- "$pattern" "$dump" 2>/dev/null && return 0
  done
  echo "waited 60 s for a line /$pattern/ in the window's dump; the last one:"
  cat "$dump" 2>/dev/null
  return 1
}
