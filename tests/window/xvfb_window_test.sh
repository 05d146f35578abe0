#!/usr/bin/env bash
# Under Xvfb, tools/run brings up the window and real X input (xdotool) drives it: a click on
# the shop, a click on the withdrawal tab, Tab to the amount entry and "10.5" typed at once and
# fast (no key lost after Tab, the "." kept), Escape to end the edit (and only that), the back
# key twice, then Tab Tab Enter on the quit dialog's Quit. The window's dump at exit must show what the same
# steps give as a scenario script. Then a window that is resized and gets SIGTERM must end in
# order: status 0, its dump written, the store saved (the balance its miner earned is kept).
# That window starts at the default base addresses, as the desktop entry starts it: it must start
# its own partner server, trust its CA and show the documents, and its log goes to the log file,
# not to the terminal.
#   xvfb_window_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
here="$src/tests/window"
miner="$build/src/shell/qzt-miner"
. "$src/tests/window/own_display.sh"

"$miner" --headless --store "$work/window.sqlite" --script "$here/past_first_run.txt" >/dev/null
cp "$work/window.sqlite" "$work/script.sqlite"

QZT_NO_BUILD=1 QZT_BUILD_DIR="$build" "$src/tools/run" --store "$work/window.sqlite" --scale 1 \
  --dump-on-exit "$work/window.dump" >"$work/run.log" 2>&1 &
run=$!
wid="$(timeout 30 xdotool search --sync --name '^QZT Vantor Miner$' | head -1)"
[ -n "$wid" ] || { echo "no window came up:"; cat "$work/run.log"; exit 1; }
read -r w h < <(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p' | paste -sd' ')
[ "$w" = 420 ] && [ "$h" = 860 ] || { echo "the window is ${w}x${h}, not the phone's 420x860 at --scale 1"; exit 1; }
pid="$(xdotool getwindowpid "$wid")"  # the window's own process, under tools/run
shown() { wait_for_dump "$pid" "$work/window.dump" "$1(: .*)?" || exit 1; }
shown MenuShopButton
# The bottom menu: three equal tabs in the last 64 pixels.
xdotool mousemove --window "$wid" 210 828 click 1
shown ShopRentR1
xdotool mousemove --window "$wid" 350 828 click 1
shown WithdrawConfirm
xdotool key --window "$wid" Tab type --window "$wid" --delay 5 10.5
wait_for_dump "$pid" "$work/window.dump" 'amount: "10.5"' || exit 1
xdotool key --window "$wid" --delay 150 Escape Escape Escape
shown QuitOKButton
xdotool key --window "$wid" --delay 150 Tab Tab Return 2>/dev/null || true
status=0
wait "$run" || status=$?
run=""
[ "$status" = 0 ] || { echo "tools/run ended with $status:"; cat "$work/run.log"; exit 1; }
[ -s "$work/window.dump" ] || { echo "the window wrote no dump"; cat "$work/run.log"; exit 1; }

"$miner" --headless --store "$work/script.sqlite" --script "$here/shop_withdraw_back_back.txt" >"$work/script.out"

# The objects shown: the same names in the same order (the texts of fetched documents differ).
names() { sed -e '/^# entries$/,$d' -e '/^log: /d' -e 's/: ".*//' "$1"; }
names "$work/window.dump" >"$work/window.names"
names "$work/script.out" >"$work/script.names"
if ! diff -u "$work/script.names" "$work/window.names"; then
  echo "the window's screen differs from the scenario's (- scenario, + window)"
  exit 1
fi
grep -qx 'Quit' "$work/window.names" || { echo "the quit dialog is not shown"; exit 1; }
grep -qx 'amount: "10.5"' "$work/window.dump" || { echo "the typed amount is not in the entry:"; sed -n '/^# entries$/,$p' "$work/window.dump"; exit 1; }
echo "window and scenario agree: $(wc -l <"$work/window.names") objects shown"

# SIGTERM after a resize: an orderly end.
printf 'pref set zan1 float 1.1\npref set balbit float 0\npref save\n' >"$work/miner.txt"
"$miner" --headless --store "$work/window.sqlite" --script "$work/miner.txt" >/dev/null
"$miner" --store "$work/window.sqlite" --scale 1 --dump-on-exit "$work/term.dump" >"$work/term.log" 2>&1 &
run=$!
wid="$(timeout 30 xdotool search --sync --name '^QZT Vantor Miner$' | head -1)"
xdotool windowsize "$wid" 700 900
# Ended once the miner has earned something and the documents from the window's own partner
# server are shown: waited for, not raced.
wait_for_dump "$run" "$work/term.dump" 'balance1: "[^"]*[1-9][^"]*"' || exit 1
wait_for_dump "$run" "$work/term.dump" 'supply: "QZT is the coin of QZT Vantor Miner.*' || exit 1
kill -TERM "$run"
status=0
wait "$run" || status=$?
run=""
[ "$status" = 0 ] || { echo "SIGTERM: ended with $status:"; cat "$work/term.log"; exit 1; }
[ -s "$work/term.dump" ] || { echo "SIGTERM: no dump written"; exit 1; }
printf 'start\ndump\n' | "$miner" --headless --store "$work/window.sqlite" --script - >"$work/after.out"
grep -q '^balance1: "0 QZT"$' "$work/after.out" && { echo "SIGTERM: the store did not keep the earned balance"; exit 1; }
grep '^balance1: ' "$work/after.out"
grep -q '^supply: "QZT is the coin of QZT Vantor Miner' "$work/term.dump" ||
  { echo "default base addresses: the documents did not load:"; cat "$work/term.log"; exit 1; }
log="$XDG_STATE_HOME/qzt-miner/window.log"
grep -q '^QZT is the coin of QZT Vantor Miner' "$log" || { echo "the window's log file lacks the documents: $log"; exit 1; }
if grep -q 'QZT is the coin' "$work/term.log"; then echo "the window printed its log to the terminal"; exit 1; fi
echo "default base addresses: the window's own partner server served the documents"
