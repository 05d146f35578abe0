#!/usr/bin/env bash
# Lighthouse's mobile profile (its default) on the web app served by qzt-partners, with Debian's
# chromium; prints the four category scores and whether the app is installable. Needs build/
# and build-web/web (tools/test web) and `npm ci` here.   bench/web/lighthouse.sh [report.json]
set -euo pipefail
cd "$(dirname "$0")"
root="$(cd ../.. && pwd)"
report="${1:-$root/build-web/lighthouse.json}"
state="$(mktemp -d)"
profile="$(mktemp -d)"
"$root/build/tools/partners/qzt-partners" --http --port 0 --quiet --web "$root/build-web/web" --state "$state" \
  --exit-with-stdin > "$state/out" < <(sleep 600) &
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
  --chrome-flags="$flags" --only-categories=performance,accessibility,best-practices,pwa,seo 2>/dev/null || \
CHROME_PATH="$(command -v chromium)" node_modules/.bin/lighthouse "$base/" --quiet --output=json --output-path="$report" \
  --chrome-flags="$flags" --only-categories=performance,accessibility,best-practices,seo
node -e '
const r = require(process.argv[1]);
for (const [id, c] of Object.entries(r.categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
const a = r.audits["installable-manifest"];
console.log(`installable: ${a ? (a.score === 1 ? "yes" : "no: " + JSON.stringify(a.details?.items ?? a.explanation)) : "not audited by this Lighthouse"}`);
for (const [id, x] of Object.entries(r.audits)) if (x.score !== null && x.score < 0.9 && x.scoreDisplayMode === "binary") console.log(`  failed: ${id}: ${x.title}`);
' "$report"
