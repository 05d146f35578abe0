#!/usr/bin/env bash
# Lighthouse's mobile profile (its default) on the web app served by qzt-partners, with Debian's
# chromium; prints the category scores and the audits below 90. (Lighthouse 12 has no PWA
# category; the browser tests ask chromium itself whether the app is installable.) Needs build/
# and build-web/web (tools/test web) and `npm ci` here.   bench/web/lighthouse.sh [report.json]
# Knob: QZT_WEB_DIR (build-web/web), another page folder, to compare builds.
set -euo pipefail
cd "$(dirname "$0")"
root="$(cd ../.. && pwd)"
report="${1:-$root/build-web/lighthouse.json}"
state="$(mktemp -d)"
profile="$(mktemp -d)"
: >"$state/out"  # exists before the partner opens it, so the loop below can read it at once
"$root/build/tools/partners/qzt-partners" --http --port 0 --quiet --web "${QZT_WEB_DIR:-$root/build-web/web}" --state "$state" > "$state/out" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true; rm -rf "$state" "$profile"' EXIT
base=""
for _ in $(seq 100); do
  base="$(sed -n 's/^listening on //p' "$state/out")"
  [ -n "$base" ] && break
  sleep 0.1
done
flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
flags="$flags --disable-component-update --disable-sync --user-data-dir=$profile"
[ "$(id -u)" -eq 0 ] && flags="$flags --no-sandbox"
CHROME_PATH="$(command -v chromium)" node_modules/.bin/lighthouse "$base/" --quiet --output=json --output-path="$report" \
  --chrome-flags="$flags" --only-categories=performance,accessibility,best-practices,seo
node -e '
const r = require(process.argv[1]);
for (const [id, c] of Object.entries(r.categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
for (const [id, x] of Object.entries(r.audits))
  if (x.score !== null && x.score < 0.9 && ["binary", "numeric"].includes(x.scoreDisplayMode))
    console.log(`  below 90: ${x.title} ${x.displayValue || ""}`);
' "$report"
