#!/usr/bin/env bash
# The web app's figures beside their floors (page_figures.js) and Lighthouse's mobile scores, the
# median of three runs (lighthouse.sh), as rows of bench/run-all.sh's table of floors.
# Needs build/ (qzt-partners) and build-web/web (tools/test web); installs the npm packages of
# this folder and of tests/web/browser from their lock files.
#   bench/web/run.sh [page_figures.js options]      (about eight minutes)
# Knob: LIGHTHOUSE_RUNS=3.
set -euo pipefail
cd "$(dirname "$0")"
lighthouse_runs="${LIGHTHOUSE_RUNS:-3}"
for dir in . ../../tests/web/browser; do
  [ -d "$dir/node_modules" ] || (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --silent)
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

node page_figures.js "$@" >"$work/figures.txt"
grep '^| web' "$work/figures.txt"

for i in $(seq "$lighthouse_runs"); do
  ./lighthouse.sh "$work/lh-$i.json" >"$work/lh-$i.txt"
done
node -e '
const runs = process.argv.slice(1).map(f => require(f));
const median = l => { const s = [...l].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const score = (r, c) => Math.round(r.categories[c].score * 100);
const perf = runs.map(r => score(r, "performance"));
const lcp = runs.map(r => r.audits["largest-contentful-paint"].numericValue);
const tbt = runs.map(r => r.audits["total-blocking-time"].numericValue);
const others = ["accessibility", "best-practices"].map(c => runs.map(r => score(r, c)));
const m = median(perf);
console.log(`| web Lighthouse mobile performance, median of ${runs.length} (largest paint ${lcp.map(x => (x / 1000).toFixed(1)).join(", ")} s; blocking ${tbt.map(x => x.toFixed(0)).join(", ")} ms) | ${m} (${perf.join(", ")}) | — | — | 100 | ${m === 100 ? "yes" : "**no**"} |`);
const ok = others.every(l => l.every(s => s === 100));
console.log(`| web Lighthouse accessibility / best practices | ${others.map(l => l.join(", ")).join(" / ")} | — | — | 100 in every run | ${ok ? "yes" : "**no**"} |`);
' $(for i in $(seq "$lighthouse_runs"); do echo "$work/lh-$i.json"; done)
