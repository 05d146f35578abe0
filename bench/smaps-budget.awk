# Resident and private KiB of a process by part, from one /proc/PID/smaps:
#   awk -f bench/smaps-budget.awk SMAPS
# A library's written pages count with the library; anonymous mappings are the heap's.
function part(name) {
  if (name == "[heap]" || name == "" || name ~ /^\[(anon|stack)/) return "heap, stacks, other anonymous"
  if (name ~ /qzt-miner/) return "the program itself"
  if (name ~ /lib(c|m|stdc\+\+|gcc_s|pthread|dl|rt)[.-]|ld-linux/) return "C and C++ runtime"
  if (name ~ /libsqlite3/) return "SQLite"
  if (name ~ /libtomlplusplus/) return "toml++"
  if (name ~ /libicu/) return "ICU"
  if (name ~ /lib(SDL2|X|xcb|wayland|drm|gbm|EGL|GL|vulkan|dbus|pulse|asound|decor|xkb)/) return "SDL and the display's libraries"
  if (name ~ /\.(ttf|otf)$/) return "fonts (mapped files)"
  if (name ~ /^\/dev\/|memfd|SYSV|shm/) return "shared buffers (window surface)"
  if (name ~ /\[(vdso|vvar|vsyscall)/) return "kernel pages"
  if (name ~ /\.so/) return "libcurl and the libraries it loads"
  return "other: " name
}
/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : ""; if (NF > 6) for (i = 7; i <= NF; i++) name = name " " $i; p = part(name); next }
/^Rss:/ { rss[p] += $2; total_rss += $2 }
/^Private_(Clean|Dirty):/ { priv[p] += $2; total_priv += $2 }
END {
  printf "%-40s %10s %10s\n", "part", "RSS KiB", "USS KiB"
  n = 0
  for (k in rss) order[++n] = k
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (rss[order[j]] > rss[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
  for (i = 1; i <= n; i++) printf "%-40s %10d %10d\n", order[i], rss[order[i]], priv[order[i]]
  printf "%-40s %10d %10d\n", "total", total_rss, total_priv
}
