#!/usr/bin/env bash
# Every figure of docs/performance.md, measured afresh: builds the default preset, runs the
# benchmarks and the whole-process runs, and prints two tables: each figure against its floor
# (the same work done the simplest way, bench/floors/, run beside it in this run) with their
# ratio, and each figure against its absolute goal.
#   bench/run-all.sh            (about ten minutes)
# Knobs: RUNS=3 (whole-process repeats; medians are quoted with the range over runs),
# WINDOW_SECONDS=60 (each window stretch; 0 skips the window), NET_SECONDS=4 (each network
# case), NET_RUNS=10 (runs of all network cases), WEB=1 (0 skips the web page's figures,
# bench/web/run.sh, which need emscripten and chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-3}"
window_seconds="${WINDOW_SECONDS:-60}"
net_seconds="${NET_SECONDS:-4}"
net_runs="${NET_RUNS:-10}"
web="${WEB:-1}"

echo "building (default preset) ..." >&2
cmake --preset default >/dev/null
cmake --build build >/dev/null
miner=build/src/shell/qzt-miner
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rows=()
row() { rows+=("$(printf '| %s | %s | %s | %s |' "$1" "$2" "$3" "$4")"); }
floor_rows=()
floor_row() {  # FIGURE APP FLOOR RATIO GOAL MET
  floor_rows+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$1" "$2" "$3" "$4" "$5" "$6")")
}
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf (lo == hi) ? "%s" : "%s–%s", lo, hi }'; }
# Formats each line of a file with printf FORMAT after scaling by DIVISOR.
scaled() { awk -v d="$2" -v f="$3" '{ printf f "\n", $1 / d }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# Ratios of two files line by line (run i of the app over run i of the floor).
ratios() { paste "$1" "$2" | awk '{ printf "%.2f\n", $1 / $2 }'; }
met() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# A column of Google Benchmark's CSV output, by header name, for the row of that benchmark.
csv_field() {  # FILE BENCHMARK COLUMN
  awk -F, -v want="\"$2\"" -v col="$3" '
    /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); idx[h] = i }; next }
    idx[col] && $1 == want { print $idx[col]; exit }' "$1"
}
# Whole-process user+system seconds, wall seconds and peak RSS (KiB) of one run.
timed() {  # OUT_FILE COMMAND...
  local out="$1"; shift
  /usr/bin/time -f '%U %S %e %M' -o "$out" "$@" >/dev/null
}

# A returning user: onboarding done, a profile, four rentals of each tier in the sixteen slots.
prefs="$work/prefs.txt"
{
  echo 'pref set IsFirst int 1'; echo 'pref set IsSecond int 1'; echo 'pref set IsThird int 1'
  echo 'pref set name string "Ada Margaret Quill"'
  echo 'pref set email string "ada.margaret.quill@example.test"'
  echo 'pref set wallet string "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1"'
  echo 'pref set tag string "memo-774411"'
  echo 'pref set balbit float 12.34567'
  codes=(1.1 1.2 1.3 1.4)
  for k in $(seq 1 16); do echo "pref set zan$k float ${codes[$(((k - 1) % 4))]}"; done
  for c in miner1 miner2 miner5 miner9; do echo "pref set $c float 4"; done
  echo 'pref save'
} >"$prefs"
run_args=(--headless --seed 1 --now 2026-12-23T14:07:00)

# --- 1. one frame of every component on the app's screen --------------------------------------
echo "1. app frame ..." >&2
declare -A floor_ir
build/bench/app_frame_bench --benchmark_format=csv >"$work/frame.csv" 2>/dev/null
for case in BM_AppFrameOffline/iterations:600000 BM_AppFrameFetchesWaiting/iterations:600000; do
  med=$(csv_field "$work/frame.csv" "$case" median_ns)
  p90=$(csv_field "$work/frame.csv" "$case" p90_ns)
  p99=$(csv_field "$work/frame.csv" "$case" p99_ns)
  p999=$(csv_field "$work/frame.csv" "$case" p999_ns)
  max=$(csv_field "$work/frame.csv" "$case" max_ns)
  label=${case#BM_AppFrame}; label=${label%/*}
  row "frame, all components, app screen, 16 slots ($label)" "median < 5 µs, p99 < 8.3 µs" \
    "$(awk -v a="$med" -v b="$p90" -v c="$p99" -v e="$p999" -v d="$max" 'BEGIN { printf "median %.2f µs, p90 %.2f, p99 %.2f, p99.9 %.1f, max %.1f", a/1000, b/1000, c/1000, e/1000, d/1000 }')" \
    "$(met "$med < 5000 && $p99 < 8300")"
done
if command -v valgrind >/dev/null; then
  script="$work/10min.txt"
  { cat "$prefs"; echo start; echo 'wait 600'; } >"$script"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='platform::Runtime::run_frame(long)' "$miner" "${run_args[@]}" --script "$script" \
    >/dev/null 2>"$work/callgrind.err"
  ir=$(awk '/^summary:/ { print $2 }' "$work/callgrind.out")
  app_ir=$(awk -v ir="$ir" 'BEGIN { printf "%.0f", ir / 36001 }')
  row "instructions per frame (callgrind, 36,001 frames of 10 min)" "≤ 6,000" "$app_ir" "$(met "$app_ir <= 6000")"
  for mode in by_key resolved; do
    valgrind --tool=callgrind --callgrind-out-file="$work/floor-$mode.out" --toggle-collect="floor_frame_$mode*" \
      build/bench/floor_plain_loop 36001 $([ $mode = resolved ] && echo --resolved) >/dev/null 2>&1
    floor_ir[$mode]=$(awk '/^summary:/ { printf "%.0f", $2 / 36001 }' "$work/floor-$mode.out")
  done
  floor_row "instructions per frame, 16 slots (callgrind)" "$app_ir" \
    "${floor_ir[by_key]} (16 reads by string key; ${floor_ir[resolved]} with the keys resolved)" \
    "$(ratio "$app_ir" "${floor_ir[by_key]}")" "≤ 2× and ≤ 6,000" \
    "$(met "$app_ir <= 2 * ${floor_ir[by_key]} && $app_ir <= 6000")"
fi

# --- 2. 24 hours headless ---------------------------------------------------------------------
echo "2. headless 1 h, 6 h, 24 h ..." >&2
declare -A cpu rss
for hours in 1 6 24; do
  script="$work/${hours}h.txt"
  { cat "$prefs"; echo start; echo "wait $((hours * 3600))"; echo 'expect running'; } >"$script"
  : >"$work/${hours}h.cpu"; : >"$work/${hours}h.rss"
  for _ in $(seq "$runs"); do
    timed "$work/t" "$miner" "${run_args[@]}" --script "$script"
    read -r user sys _ peak <"$work/t"
    awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }' >>"$work/${hours}h.cpu"
    echo "$peak" >>"$work/${hours}h.rss"
  done
  cpu[$hours]=$(median <"$work/${hours}h.cpu")
  rss[$hours]=$(median <"$work/${hours}h.rss")
done
row "24 h of app time headless (5,184,000 frames, 86,400 ticks)" "< 30 s processor time" "${cpu[24]} s" \
  "$(met "${cpu[24]} < 30")"
: >"$work/floor24.cpu"
for _ in $(seq "$runs"); do
  timed "$work/t" build/bench/floor_plain_loop 5184000
  read -r user sys _ _ <"$work/t"
  awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }' >>"$work/floor24.cpu"
done
floor24=$(median <"$work/floor24.cpu")
floor_row "24 h of app time headless, processor time" "${cpu[24]} s ($(range <"$work/24h.cpu") s)" \
  "$floor24 s ($(range <"$work/floor24.cpu") s): the plain loop, 5,184,000 frames" \
  "$(ratio "${cpu[24]}" "$floor24") ($(ratios "$work/24h.cpu" "$work/floor24.cpu" | range))" "≤ 2×" \
  "$(met "${cpu[24]} <= 2 * $floor24")"
per_hour() { awk -v c="$1" -v h="$2" 'BEGIN { printf "%.3f", c / h }'; }
flat=$(awk -v a="${cpu[1]}" -v b="${cpu[24]}" 'BEGIN { r = (b / 24) / a; print (r > 0.9 && r < 1.1) }')
row "processor time per hour of app time at 1 h / 6 h / 24 h" "flat" \
  "$(per_hour "${cpu[1]}" 1) / $(per_hour "${cpu[6]}" 6) / $(per_hour "${cpu[24]}" 24) s" "$(met "$flat == 1")"
row "peak RSS at 1 h / 24 h" "no growth" "${rss[1]} / ${rss[24]} KiB" "$(met "${rss[24]} <= ${rss[1]} + 512")"

# --- 2b. memory headless with the partner up -----------------------------------------------------
echo "2b. memory with the partner server up ..." >&2
: >"$work/partners.out"  # exists before the partner opens it, so the loop below can read it at once
build/tools/partners/qzt-partners --port 0 --quiet --state "$work/partners" >"$work/partners.out" 2>/dev/null &
partners_pid=$!
# `|| true`: under set -e a failing kill (the partner already gone) would end the trap before
# the clean-up and make the script fail.
trap 'kill "$partners_pid" 2>/dev/null || true; wait "$partners_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
base=""
for _ in $(seq 100); do
  base=$(sed -n 's/^listening on //p' "$work/partners.out"); [ -n "$base" ] && break; sleep 0.1
done
ca=$(sed -n 's/^ca: //p' "$work/partners.out")
{ cat "$prefs"; echo start; echo 'settle 10'; echo 'wait 7200'; echo 'expect running'; } >"$work/partner.txt"
: >"$work/app.uss"; : >"$work/app.rss"; : >"$work/floor.uss"; : >"$work/floor.rss"
for i in $(seq "$runs"); do
  MEMORY_SMAPS="$work/app-$i.smaps" bench/memory.sh "$miner" "${run_args[@]}" --content-base "$base" --relay-base "$base" \
    --ca-file "$ca" --store "$work/mem-$i.sqlite" --script "$work/partner.txt" >"$work/m"
  read -r _ uss _ _ _ peak <"$work/m"; echo "$uss" >>"$work/app.uss"; echo "$peak" >>"$work/app.rss"
  bench/memory.sh build/bench/floor_bare_curl "$base" "$ca" 0.5 >"$work/m"
  read -r _ uss _ _ _ peak <"$work/m"; echo "$uss" >>"$work/floor.uss"; echo "$peak" >>"$work/floor.rss"
done
mib='%.1f'
app_uss=$(median <"$work/app.uss"); floor_uss=$(median <"$work/floor.uss")
app_rss=$(median <"$work/app.rss"); floor_rss=$(median <"$work/floor.rss")
floor_row "headless with the partner up: USS (private pages; moves with what other processes map)" \
  "$(ratio "$app_uss" 1024) MiB ($(scaled "$work/app.uss" 1024 "$mib" | range))" \
  "$(ratio "$floor_uss" 1024) MiB ($(scaled "$work/floor.uss" 1024 "$mib" | range)): bare libcurl, five HTTPS GETs" \
  "$(ratio "$app_uss" "$floor_uss") ($(ratios "$work/app.uss" "$work/floor.uss" | range))" "—" "—"
difference() { paste "$1" "$2" | awk '{ printf "%+.1f\n", ($1 - $2) / 1024 }'; }
floor_row "headless with the partner up: peak RSS" \
  "$(ratio "$app_rss" 1024) MiB ($(scaled "$work/app.rss" 1024 "$mib" | range))" \
  "$(ratio "$floor_rss" 1024) MiB ($(scaled "$work/floor.rss" 1024 "$mib" | range))" \
  "$(awk -v a="$app_rss" -v b="$floor_rss" 'BEGIN { printf "%+.1f MiB", (a - b) / 1024 }') ($(difference "$work/app.rss" "$work/floor.rss" | range))" \
  "≤ the floor's + 3 MiB" "$(met "$app_rss <= $floor_rss + 3072")"
awk -f bench/smaps-budget.awk "$work/app-1.smaps" >"$work/budget.txt"
# Private memory at rest: the heap, stacks and other anonymous pages of the headless app past its
# first frame, the documents in and the start's scratch memory given back, half a second into a
# day of app time (which takes about a second) with the partner up.
{ cat "$prefs"; echo start; echo 'settle 10'; echo 'wait 86400'; } >"$work/rest.txt"
: >"$work/rest.kib"
for i in $(seq "$runs"); do
  MEMORY_SMAPS="$work/rest-$i.smaps" MEMORY_AT=0.5 bench/memory.sh "$miner" "${run_args[@]}" --content-base "$base" \
    --relay-base "$base" --ca-file "$ca" --store "$work/rest-$i.sqlite" --script "$work/rest.txt" >/dev/null
  awk -f bench/smaps-budget.awk "$work/rest-$i.smaps" | awk -F'  +' '/^heap, stacks/ { print $NF + 0 }' >>"$work/rest.kib"
done
rest=$(median <"$work/rest.kib")
floor_row "headless at rest after the first frame: private anonymous memory (heap, stacks)" \
  "$(ratio "$rest" 1024) MiB ($(scaled "$work/rest.kib" 1024 '%.2f' | range))" "—" "—" "≤ 2 MiB" "$(met "$rest <= 2048")"
kill "$partners_pid" 2>/dev/null; wait "$partners_pid" 2>/dev/null || true

# --- 3. a save --------------------------------------------------------------------------------
echo "3. store save ..." >&2
build/bench/store_bench --benchmark_format=csv --benchmark_filter='BM_StoreSave/20$|BM_FirstSaveAfterOpen' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$work/store.csv" 2>/dev/null
save_us=$(csv_field "$work/store.csv" "BM_StoreSave/20_median" real_time)
save_cpu=$(csv_field "$work/store.csv" "BM_StoreSave/20_median" cpu_time)
syncs=$(csv_field "$work/store.csv" "BM_StoreSave/20_mean" fsyncs_per_save)
most=$(csv_field "$work/store.csv" "BM_StoreSave/20_mean" max_fsyncs_in_a_save)
first_syncs=$(csv_field "$work/store.csv" "BM_FirstSaveAfterOpen_mean" fsyncs_per_save)
row "a save of 20 changed keys (durable store, on disk)" "one fsync per save" \
  "$(awk -v r="$save_us" -v c="$save_cpu" 'BEGIN { printf "%.0f µs (%.0f µs processor)", r, c }'), $syncs fsyncs a save (at most $most, when a checkpoint runs); first save after opening: $first_syncs" \
  "$(met "$syncs < 1.01")"

# --- 4. start to first frame ------------------------------------------------------------------
echo "4. start ..." >&2
printf 'start\n' >"$work/start.txt"
: >"$work/start.wall"; : >"$work/start.cpu"; : >"$work/start.rss"
TIMEFORMAT='%3R %3U %3S'  # the shell's own timing: milliseconds, where /usr/bin/time gives hundredths
for _ in $(seq 20); do
  t=$( { time "$miner" --headless --script "$work/start.txt" >/dev/null; } 2>&1 )
  read -r wall user sys <<<"$t"
  echo "$wall" >>"$work/start.wall"
  awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }' >>"$work/start.cpu"
  timed "$work/t" "$miner" --headless --script "$work/start.txt"
  read -r _ _ _ peak <"$work/t"
  echo "$peak" >>"$work/start.rss"
done
wall=$(median <"$work/start.wall"); scpu=$(median <"$work/start.cpu"); srss=$(median <"$work/start.rss")
row "headless start to first frame (script: start), median of 20" "< 50 ms" \
  "$(awk -v w="$wall" -v c="$scpu" 'BEGIN { printf "%.0f ms wall, %.0f ms processor", w * 1000, c * 1000 }')" \
  "$(met "$wall < 0.05")"
row "headless peak memory (max RSS), script \`start\` alone" "— (the 15 MiB goal is retired: see the floor's + 3 MiB above)" \
  "$(awk -v k="$srss" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "—"
if [ "$window_seconds" -gt 0 ] && [ -x build/src/shell/qzt-miner-window ] && command -v Xvfb >/dev/null; then
  echo "4. window (2 x ${window_seconds} s under Xvfb) ..." >&2
  bench/window.sh build "$window_seconds" >"$work/window.txt"
  for name in ticker-stopped ticker-moving; do
    line=$(grep "^$name" "$work/window.txt")
    wcpu=$(sed -n 's/.*cpu *\([0-9.]*\) %.*/\1/p' <<<"$line")
    wmem=$(sed -n 's/.*peak memory *\([0-9.]*\) MiB.*/\1/p' <<<"$line")
    wfirst=$(sed -n 's/.*first frame *\([0-9.]*\) ms.*/\1/p' <<<"$line")
    row "window, $name (Xvfb, software renderer)" "first frame < 300 ms, < 60 MiB" \
      "first frame $wfirst ms, $wmem MiB, idle ${wcpu} % of a core" "$(met "$wfirst < 300 && $wmem < 60")"
    declare "w_cpu_${name//-/_}=$wcpu" "w_mem_${name//-/_}=$wmem"
  done
  f_line=$(grep "^floor-60hz" "$work/window.txt"); w_line=$(grep "^floor-wait" "$work/window.txt")
  f_cpu=$(sed -n 's/.*cpu *\([0-9.]*\) %.*/\1/p' <<<"$f_line"); f_mem=$(sed -n 's/.*peak memory *\([0-9.]*\) MiB.*/\1/p' <<<"$f_line")
  fw_cpu=$(sed -n 's/.*cpu *\([0-9.]*\) %.*/\1/p' <<<"$w_line"); fw_mem=$(sed -n 's/.*peak memory *\([0-9.]*\) MiB.*/\1/p' <<<"$w_line")
  floor_row "window peak RSS (ticker moving)" "$w_mem_ticker_moving MiB" "$fw_mem MiB (bare SDL window, same hints)" \
    "$(ratio "$w_mem_ticker_moving" "$fw_mem")" "≤ 30 MiB" "$(met "$w_mem_ticker_moving <= 30")"
  floor_row "window idle, ticker stopped, % of a core" "$w_cpu_ticker_stopped" \
    "$f_cpu (bare SDL window waking at 60 Hz; $fw_cpu waiting on events)" \
    "$(ratio "$w_cpu_ticker_stopped" "$f_cpu")" "≤ 1.3×" "$(met "$w_cpu_ticker_stopped <= 1.3 * $f_cpu")"
  floor_row "window, ticker moving, % of a core" "$w_cpu_ticker_moving" "$f_cpu (60 Hz floor)" \
    "$(ratio "$w_cpu_ticker_moving" "$f_cpu")" "≤ 3 %" "$(met "$w_cpu_ticker_moving <= 3")"
fi

# --- 5. frames while partners stall -----------------------------------------------------------
echo "5. network (${net_runs} runs, ${net_seconds} s a case) ..." >&2
: >"$work/net.longest"; over=0
for i in $(seq "$net_runs"); do
  build/bench/net_frames "$net_seconds" >"$work/net-$i.txt"
  o=$(sed -n 's/^frames over 17 ms in all cases: //p' "$work/net-$i.txt"); over=$((over + o))
  sed -n 's/^longest frame in all cases: \([0-9.]*\) ms$/\1/p' "$work/net-$i.txt" >>"$work/net.longest"
done
cp "$work/net-1.txt" "$work/net.txt"
longest=$(sort -g "$work/net.longest" | tail -1)
floor_row "longest frame while partners stall, trickle, refuse, never answer TLS, resolve slowly (real curl client)" \
  "$(range <"$work/net.longest") ms over $net_runs runs" "— (5 ms budget)" "$(ratio "$longest" 5) of the budget" \
  "≤ 5 ms in every run" "$(met "$longest <= 5")"
row "longest frame, real curl client, 5 GETs + 1 POST stalled / trickling / refused / TLS unanswered / slow DNS" \
  "no frame > 17 ms" "$longest ms; $over frames over 17 ms" "$(met "$over == 0")"

# --- 6. the web page --------------------------------------------------------------------------
if [ "$web" = 1 ] && command -v em++ >/dev/null && command -v chromium >/dev/null; then
  echo "6. web page (bench/web/run.sh, about eight minutes) ..." >&2
  # emscripten's JS optimiser finds Debian's acorn there when `node` is not Debian's.
  NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build build-web >/dev/null
  bench/web/run.sh >"$work/web.txt"
  while IFS= read -r line; do floor_rows+=("$line"); done < <(grep '^| web' "$work/web.txt")
fi

# --- the table ----------------------------------------------------------------------------------
echo
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) processors, $(uname -sr)"
echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown), build: default preset (RelWithDebInfo)"
echo
echo "Against the floors (medians, ranges over $runs runs in parentheses):"
echo
echo "| figure | app | floor | ratio | goal | met |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${floor_rows[@]}"
echo
echo "| figure | goal | measured | met |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "memory of the headless app with the partner up, by part (KiB, first run, from smaps):"
cat "$work/budget.txt"
echo
echo "network cases (first run):"
cat "$work/net.txt"
