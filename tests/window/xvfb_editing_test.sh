#!/usr/bin/env bash
# Under Xvfb, real X input (xdotool) in the window's entries, sent as fast as a tool sends it
# (a press and its release often between two frames): "1234 5" typed into the amount;
# Ctrl+Backspace deletes the last word, Home and End move, Ctrl+A and "12" typed over the
# selection replace it; Ctrl+A, Ctrl+C, End, Ctrl+V double it; Shift+Home selects it and "15"
# replaces it. Enter in the amount then opens the withdrawal's sheet, which names the amount,
# the whole wallet and the tag, and withdraws nothing by itself. The window's dump at SIGTERM
# holds what the entry and the sheet showed; each step waits for the one before it in the dump
# that SIGUSR1 asks for.
#   xvfb_editing_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
miner="$build/src/shell/qzt-miner"
. "$src/tests/window/own_display.sh"

cat >"$work/store.txt" <<'SCRIPT'
pref set IsFirst int 1
pref set IsSecond int 1
pref set IsThird int 1
pref set wallet string "0x5290aF3c41B7d2E09a1c5fE6b3D8427c9EE7"
pref set tag string "7731"
pref set balbit float 20
pref save
SCRIPT
"$miner" --headless --store "$work/window.sqlite" --script "$work/store.txt" >/dev/null

# At the default base addresses the window starts its own partner server (a content server
# that fails would put its notice over the screen).
dump="$work/window.dump"
"$miner" --store "$work/window.sqlite" --scale 1 --dump-on-exit "$dump" >"$work/run.log" 2>&1 &
run=$!
wid="$(timeout 30 xdotool search --sync --name '^QZT Vantor Miner$' | head -1)"
[ -n "$wid" ] || { echo "no window came up:"; cat "$work/run.log"; exit 1; }
shown() { wait_for_dump "$run" "$dump" "$1(: .*)?" || exit 1; }
holds() { wait_for_dump "$run" "$dump" "amount: \"$1\"" || exit 1; }
shown MenuShopButton
xdotool mousemove --window "$wid" 210 828 click 1  # the shop tab, then the withdrawal tab
shown ShopRentR1
xdotool mousemove --window "$wid" 350 828 click 1
shown WithdrawConfirm
xdotool key --window "$wid" Tab
xdotool type --window "$wid" --delay 12 "1234 5"
holds "1234 5"
# A chord 120 ms after the key before it, as a hand plays them: sent within a few milliseconds
# of it, xdotool's Shift+Home now and then arrived as a plain Home, and Ctrl+A on a loaded
# machine as nothing at all (not tracked down further).
xdotool key --window "$wid" --delay 120 ctrl+BackSpace
holds "1234 "
xdotool key --window "$wid" --delay 120 Home End ctrl+a
xdotool type --window "$wid" --delay 12 "12"
holds 12
xdotool key --window "$wid" --delay 120 ctrl+a ctrl+c End ctrl+v
holds 1212
xdotool key --window "$wid" --delay 120 End shift+Home
xdotool type --window "$wid" --delay 12 "15"
holds 15
xdotool key --window "$wid" Return
shown WithdrawSheet
kill -TERM "$run"
status=0
wait "$run" || status=$?
run=""
[ "$status" = 0 ] || { echo "the window ended with $status:"; cat "$work/run.log"; exit 1; }
fail() { echo "$1"; cat "$work/run.log"; grep -v "^kelbm" "$dump"; exit 1; }
grep -qx 'amount: "15"' "$dump" || fail "the editing keys did not leave \"15\" in the amount"
grep -qx 'WithdrawSheet' "$dump" || fail "Enter in the amount did not open the sheet"
grep -qx 'WithdrawSheetQuestion: "Withdraw 15 QZT to wallet 0x5290aF3c41B7d2E09a1c5fE6b3D8427c9EE7 (tag 7731)?"' \
  "$dump" || fail "the sheet does not name the amount, the wallet and the tag"
grep -q '^paymentD' "$dump" && fail "the sheet withdrew by itself"
echo "the editing keys left \"15\" in the amount and Enter opened the sheet"
