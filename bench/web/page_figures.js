#!/usr/bin/env node
// The web app's figures in Debian's chromium, each beside its floor in the same run (a page of no
// app at all doing the least that figure needs, on the same browser), printed as table rows:
//
// - idle on the main screen, the page's main thread (DevTools' TaskDuration in the thread's CPU
//   time): with the ticker moving, against a page that moves one text by a transform at each of
//   its frames; with the ticker stopped (a copy of the page whose ticker has speed 0), against a
//   page that only asks for animation frames; both floors at the app's default frame rate, on the
//   app's frame grid, each measured in the same seconds as the app (the machine's speed drifts
//   by a third from one ten seconds to the next; side by side, the ratio does not);
// - a slow phone (CPU throttled 4x, 150 ms latency, 1.6 Mbit/s down, 750 kbit/s up): a first
//   visit's first app frame after navigation, against a page that fetches the same bytes as the
//   app and does nothing with them; a return visit served by the service worker, on the slow
//   phone and with its processor at full speed;
// - the same slow phone during a rental, a top-up with their countdowns and a withdrawal with its
//   notice: the longest task on the page's main thread (from a trace) and the longest gap between
//   two runtime frames, against the moving-text page under the same throttling;
// - the JS heap after an hour of app time against after a minute (virtual time through the
//   page's `qztAdvance`; the wasm memory beside it).
//
// Needs build/ (qzt-partners), build-web/web (or --web DIR) and `npm ci` in tests/web/browser.
//   node bench/web/page_figures.js [--web DIR] [--rounds N (5)] [--idle SECONDS] [--starts N]
//                                  [--skip idle,start,journey,heap] [--trace FILE [--samples]]
// `--trace FILE` keeps the journey's trace for bench/web/trace_tasks.js to take apart, with V8's
// compile, wasm and GC events as well, and with `--samples` V8's samples of what ran (which slow
// the page: the figures of such a run are not the ones to quote).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const root = path.join(__dirname, '../..');

const option = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
};
const webDir = path.resolve(option('web', path.join(root, 'build-web/web')));
process.env.QZT_PARTNERS ||= path.join(root, 'build/tools/partners/qzt-partners');
process.env.QZT_WEB_DIR = webDir;
const rounds = Number(option('rounds', 5));
const idleSeconds = Number(option('idle', 10));
const starts = Number(option('starts', 3));
const skip = new Set(option('skip', '').split(',').filter(Boolean));
const traceFile = option('trace', '');
const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline'];
const detailCategories = [...traceCategories, 'v8', 'v8.wasm', 'v8.execute', 'disabled-by-default-v8.compile', 'blink',
                          'disabled-by-default-v8.gc',
                          ...(process.argv.includes('--samples') ? ['disabled-by-default-v8.cpu_profiler'] : [])];

const kit = path.join(root, 'tests/web/browser');
const {launch, partners, serve} = require(path.join(kit, 'harness.js'));
const {phone, tap, reachable, gone, waitText, sheetBuy, throughFirstRun} = require(path.join(kit, 'phone_kit.js'));

const slowNetwork = {
  offline: false,
  latency: 150,
  downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 750e3 / 8
};
const sleep = ms => new Promise(r => setTimeout(r, ms));
const median = list => {
  const s = list.filter(Number.isFinite).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (list, digits = 1) => {
  const s = list.filter(Number.isFinite).sort((a, b) => a - b);
  if (!s.length) return 'n/a';
  const f = x => x.toFixed(digits);
  return s.length === 1 || s[0] === s[s.length - 1] ? f(s[0]) : `${f(median(s))} (${f(s[0])}–${f(s[s.length - 1])})`;
};
const rows = [];
const row = (figure, app, floor, ratio, goal, met) =>
    rows.push(`| ${figure} | ${app} | ${floor} | ${ratio} | ${goal} | ${met ? 'yes' : '**no**'} |`);

// A copy of the page folder whose ticker stands still: the screen files are embedded in the
// .wasm's data as they are, so its speed is changed in place, byte for byte the same length.
function stoppedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-stopped-'));
  fs.cpSync(webDir, dir, {recursive: true});
  for (const f of fs.readdirSync(dir))
    if (/\.(gz|br)$/.test(f)) fs.rmSync(path.join(dir, f));
  const file = path.join(dir, 'qzt-miner-web.wasm');
  const bytes = fs.readFileSync(file);
  const from = Buffer.from('"scrollSpeed": 40'), to = Buffer.from('"scrollSpeed":  0');
  const at = bytes.indexOf(from);
  if (at < 0) throw new Error('no ticker speed to stop in qzt-miner-web.wasm');
  to.copy(bytes, at);
  fs.writeFileSync(file, bytes);
  return dir;
}

// The floors' pages. Each keeps frames on the app's grid (1/fps from the first, at most one an
// animation frame), asks for an animation frame only when one is due, as the app does
// (src/shell/web/page/app.js), and does its work in those frames only.
function floorFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-floor-'));
  const grid = work => `<script>
const fps = Number(new URLSearchParams(location.search).get('fps')) || 60, period = 1000 / fps;
let base = -1, next = 0, display = 1000 / 60, previous = -1, chained = false; window.floorFrames = 0;
const frame = time => {
  if (chained && time - previous > 1 && time - previous < display) display = time - previous;
  chained = false;
  previous = time;
  if (time + 0.5 * display >= next) {
    ${work}
    ++floorFrames;
    if (base < 0) base = time;
    next = base + period * (Math.floor((time + 0.5 * display - base) / period) + 1);
  }
  const early = previous + display * Math.ceil((next - 0.5 * display - previous) / display) + 1 - performance.now();
  if (early > 1) setTimeout(() => requestAnimationFrame(frame), early);
  else { chained = true; requestAnimationFrame(frame); }
};
requestAnimationFrame(frame);</script>`;
  const page = move => `<!doctype html><html lang="en"><title>floor</title><body style="margin:0;background:#0E1726">
<div style="position:absolute;top:100px;left:0;width:390px;height:32px;overflow:hidden;background:#101B2E">
<div id="t" style="position:absolute;white-space:nowrap;color:#F5C451;font:15px sans-serif;will-change:transform">
QZT mining never sleeps: every rented miner adds to your balance once a second.</div></div>
<script>let x = 419; const t = document.getElementById('t');</script>
${grid(move ? 'x = x < -900 ? 419 : x - 1.24; t.style.transform = `translate(${x}px, 4px)`;' : '')}</body></html>`;
  fs.writeFileSync(path.join(dir, 'frames.html'), page(false));
  fs.writeFileSync(path.join(dir, 'ticker.html'), page(true));
  // The first visit's floor: the app's files as they go over the wire (their brotli copies, or
  // gzip ones from an older build), fetched from the first byte as the app's page fetches them,
  // and nothing done with them.
  const bytes = path.join(dir, 'bytes');
  fs.mkdirSync(bytes);
  const wire = [];
  for (const f of fs.readdirSync(webDir)) {
    if (!/\.(js|wasm)$/.test(f) || f === 'sw.js') continue;
    const copy = ['br', 'gz'].map(c => path.join(webDir, `${f}.${c}`)).find(c => fs.existsSync(c));
    fs.copyFileSync(copy || path.join(webDir, f), path.join(bytes, f));
    wire.push(f);
  }
  fs.writeFileSync(path.join(dir, 'fetch.html'), `<!doctype html><html lang="en"><title>floor</title><script>
window.floorDone = -1;
Promise.all(${JSON.stringify(wire)}.map(f => fetch('bytes/' + f).then(a => a.arrayBuffer())))
  .then(() => { floorDone = performance.now(); });</script><body>floor</body></html>`);
  return {dir, wireBytes: wire.reduce((n, f) => n + fs.statSync(path.join(bytes, f)).size, 0)};
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate(phone);
  return page;
}

async function slowPhone(page, cpu = 4) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', slowNetwork);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
  return cdp;
}

// The page's main thread, on its own clock of CPU time: a task the machine's other work held up
// counts for what it ran, not for how long it waited. Gives a function that reads the % of a
// core it used since the last reading.
async function mainThreadMeter(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable', {timeDomain: 'threadTicks'});
  const busy = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
  let b0 = await busy(), t0 = Date.now();
  return async () => {
    const b = await busy(), t = Date.now();
    const used = 100 * (b - b0) / ((t - t0) / 1000);
    [b0, t0] = [b, t];
    return used;
  };
}

// % of a core that each page's main thread used over the same `seconds`: pages in browsers of
// their own, so that both are shown (a headless browser hides all but its newest tab) and both
// meet the machine as it is in those seconds.
async function mainThreads(pages, seconds) {
  const meters = await Promise.all(pages.map(mainThreadMeter));
  await sleep(seconds * 1000);
  return Promise.all(meters.map(read => read()));
}

const appFps = page => page.evaluate(() => window.qztStats?.fps ?? 60);

// Opens the app on its main screen (the first run done once per origin), in a page of its own.
async function appOnMain(browser, origin, done) {
  const page = await phonePage(browser);
  await page.goto(`${origin}/`);
  if (!done.has(origin)) {
    await throughFirstRun(page);
    done.add(origin);
  }
  await reachable(page, 'MenuShopButton');
  await sleep(2000);  // the start's work is not idle time
  return page;
}

async function idle(floors) {
  const moving = await partners();
  const stoppedDir = stoppedCopy();
  process.env.QZT_WEB_DIR = stoppedDir;
  const stoppedServer = await partners().finally(() => {
    process.env.QZT_WEB_DIR = webDir;
  });
  const app = (await launch()).browser, floor = (await launch()).browser;
  // A blank tab kept open in each while the measured ones come and go.
  await Promise.all([app.newPage(), floor.newPage()]);
  const done = new Set();
  const figures = {moving: [], ticker: [], stopped: [], frames: [], rMoving: [], rStopped: []};
  let fps = 60;
  // The app on its main screen from `origin` beside the floor's page `name`, measured together.
  const side = async (origin, name) => {
    const a = await appOnMain(app, origin, done);
    fps = await appFps(a);
    const f = await phonePage(floor);
    await f.goto(`${floors.origin}/${name}?fps=${fps}`);
    await sleep(1000);
    const used = await mainThreads([a, f], idleSeconds);
    await Promise.all([a.close(), f.close()]);
    return used;
  };
  try {
    for (let r = 0; r < rounds; ++r) {
      const [m, t] = await side(moving.origin, 'ticker.html');
      const [s, f] = await side(stoppedServer.origin, 'frames.html');
      figures.moving.push(m);
      figures.ticker.push(t);
      figures.stopped.push(s);
      figures.frames.push(f);
      figures.rMoving.push(m / t);
      figures.rStopped.push(s / f);
    }
  } finally {
    await app.close();
    await floor.close();
    await moving.stop();
    await stoppedServer.stop();
    fs.rmSync(stoppedDir, {recursive: true, force: true});
  }
  const rm = median(figures.rMoving), rs = median(figures.rStopped);
  const worst = list => Math.max(...list);
  row(`web idle, main screen, ticker moving, page main thread CPU % of a core (${fps} fps, ${rounds} × ${
          idleSeconds} s beside the floor)`,
      spread(figures.moving, 2), `${spread(figures.ticker, 2)}: one text moved by a transform each frame`,
      spread(figures.rMoving, 2), '≤ 1.15× in each', worst(figures.rMoving) <= 1.15);
  row(`web idle, main screen, ticker stopped, page main thread CPU % of a core (${fps} fps)`, spread(figures.stopped, 2),
      `${spread(figures.frames, 2)}: animation frames only`, spread(figures.rStopped, 2),
      '≤ 1.1× in each', worst(figures.rStopped) <= 1.1);
}

async function start(floors, wireBytes) {
  const server = await partners();
  const first = [], back = [], backFast = [], floor = [];
  try {
    for (let i = 0; i < starts; ++i) {
      const {browser} = await launch();
      try {
        let page = await phonePage(browser);
        await slowPhone(page);
        await page.goto(`${floors.origin}/fetch.html`);
        await page.waitForFunction(() => window.floorDone > 0, {timeout: 60000});
        floor.push(await page.evaluate(() => floorDone));
        await page.close();

        page = await phonePage(browser);
        await slowPhone(page);
        await page.goto(`${server.origin}/`);
        await page.waitForFunction(() => window.qztStats?.firstFrame > 0, {timeout: 60000});
        first.push(await page.evaluate(() => qztStats.firstFrame));
        // The worker has the app's files once it is active.
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
        await page.close();
        // Returning, on the slow phone and on the same network with the processor at full speed.
        for (const [cpu, list] of [[4, back], [1, backFast]]) {
          page = await phonePage(browser);
          await slowPhone(page, cpu);
          await page.goto(`${server.origin}/`);
          await page.waitForFunction(() => window.qztStats?.firstFrame > 0, {timeout: 60000});
          if (await page.evaluate(() => !!navigator.serviceWorker.controller))
            list.push(await page.evaluate(() => qztStats.firstFrame));
          await page.close();
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.stop();
  }
  const a = median(first), f = median(floor);
  row(`web first visit, slow phone: first app frame after navigation, ms (${starts} fresh profiles)`, spread(first, 0),
      `${spread(floor, 0)}: the app's ${(wireBytes / 1024).toFixed(0)} KiB of wasm and script fetched, nothing done`,
      (a / f).toFixed(2), '≤ 1,400 ms', a <= 1400);
  const b = median(back);
  row('web return visit, slow phone, from the service worker: first app frame, ms', spread(back, 0), '—', '—',
      '≤ 250 ms', b <= 250);
  const bf = median(backFast);
  row('web return visit, the same network, processor not throttled: first app frame, ms', spread(backFast, 0), '—',
      '—', '≤ 250 ms', bf <= 250);
}

// The longest RunTask on the renderer's main thread in a trace, in ms.
function longestTask(trace) {
  const events = JSON.parse(trace).traceEvents;
  const mains = new Set(
      events.filter(e => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map(e => `${e.pid}:${e.tid}`));
  let longest = 0;
  for (const e of events)
    if (e.ph === 'X' && e.name === 'RunTask' && mains.has(`${e.pid}:${e.tid}`))
      longest = Math.max(longest, e.dur / 1000);
  return longest;
}

// Records the gaps between the runtime's frames, at every animation frame (the page's own figures).
const watchFrames = page => page.evaluate(() => {
  window.benchGaps = [];
  let frames = qztApp._qzt_web_frames_run(), at = qztApp._qzt_web_frame_time();
  const sample = () => {
    const n = qztApp._qzt_web_frames_run(), t = qztApp._qzt_web_frame_time();
    if (n === frames + 1) benchGaps.push(t - at);
    frames = n;
    at = t;
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
});

async function journey(floors) {
  const server = await partners();
  const {browser} = await launch();
  let app, floor, fps, period, late;
  try {
    const page = await phonePage(browser);
    await page.goto(`${server.origin}/`);
    await throughFirstRun(page);
    fps = await appFps(page);
    period = 1000 / fps;
    late = gap => gap > period + 4;
    await sleep(1000);
    const cdp = await slowPhone(page);
    await watchFrames(page);
    await page.tracing.start({categories: traceFile ? detailCategories : traceCategories});
    const t0 = Date.now();
    await tap(page, 'MenuShopButton');
    await tap(page, 'ShopRentR2');
    await sheetBuy(page);
    await gone(page, 'Success');
    await tap(page, 'ShopCoins10');
    await sheetBuy(page);
    await gone(page, 'Success');
    await tap(page, 'MenuWithdrawalButton');
    await tap(page, 'amount');
    await page.keyboard.type('10');
    await tap(page, 'WithdrawConfirm');
    await tap(page, 'WithdrawSheetOK');
    await reachable(page, 'paymentD');
    await waitText(page, 'noticeStatus', /Notice sent to the relay\./);
    await tap(page, 'WithdrawReceiptOK');
    await gone(page, 'paymentD');
    const seconds = (Date.now() - t0) / 1000;
    const trace = (await page.tracing.stop()).toString();
    if (traceFile) fs.writeFileSync(traceFile, trace);
    const gaps = await page.evaluate(() => benchGaps);
    app = {task: longestTask(trace), gap: Math.max(...gaps), frames: gaps.length, late: gaps.filter(late).length, seconds};
    await cdp.detach();
    await page.close();

    const ref = await phonePage(browser);
    await slowPhone(ref);
    await ref.goto(`${floors.origin}/ticker.html?fps=${fps}`);
    await ref.evaluate(() => {
      window.benchGaps = [];
      let last = -1, frames = floorFrames;
      const sample = time => {
        if (floorFrames === frames + 1 && last >= 0) benchGaps.push(time - last);
        if (floorFrames !== frames) last = time;
        frames = floorFrames;
        requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    });
    await ref.tracing.start({categories: traceCategories});
    await sleep(seconds * 1000);
    const refTrace = (await ref.tracing.stop()).toString();
    const refGaps = await ref.evaluate(() => benchGaps);
    floor = {task: longestTask(refTrace), gap: Math.max(...refGaps), frames: refGaps.length, late: refGaps.filter(late).length};
    await ref.close();
  } finally {
    await browser.close();
    await server.stop();
  }
  row(`web slow phone, rental + top-up + withdrawal (${app.seconds.toFixed(0)} s): longest task, ms`,
      app.task.toFixed(1), `${floor.task.toFixed(1)}: the moving text, same throttling and time`,
      (app.task / floor.task).toFixed(2), '≤ 50 ms', app.task <= 50);
  row(`web slow phone, the same: longest gap between runtime frames, ms (${app.frames} frames at ${fps} fps)`,
      `${app.gap.toFixed(1)} (${app.late} later than the goal)`,
      `${floor.gap.toFixed(1)} (${floor.late} of ${floor.frames}): the moving text`, (app.gap / floor.gap).toFixed(2),
      `≤ ${(period + 4).toFixed(1)} ms (a period + 4)`, app.gap <= period + 4);
}

async function heap() {
  const server = await partners();
  const {browser} = await launch();
  try {
    const page = await phonePage(browser);
    await page.goto(`${server.origin}/`);
    await throughFirstRun(page);
    if (!await page.evaluate(() => typeof window.qztAdvance === 'function')) {
      row('web JS heap after 1 h of app time', 'n/a (no qztAdvance)', '—', '—', 'no larger than after 1 min', false);
      return;
    }
    const cdp = await page.createCDPSession();
    const measure = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('HeapProfiler.collectGarbage');
      const {usedSize} = await cdp.send('Runtime.getHeapUsage');
      return {
        js: usedSize,
        wasm: await page.evaluate(() => qztApp.HEAP8?.length ?? wasmMemory?.buffer.byteLength ?? NaN)
      };
    };
    await page.evaluate(() => qztAdvance(60000));
    const minute = await measure();
    for (let m = 1; m < 60; ++m) await page.evaluate(() => qztAdvance(60000));
    const hour = await measure();
    const kib = x => `${(x / 1024).toFixed(0)} KiB`;
    row('web JS heap after 1 h of app time (virtual time, the page\'s own frames), after a full GC', kib(hour.js),
        `${kib(minute.js)} after 1 min`, (hour.js / minute.js).toFixed(3), 'no larger than after 1 min',
        hour.js <= minute.js * 1.01);
    row('web wasm memory after 1 h of app time', kib(hour.wasm), `${kib(minute.wasm)} after 1 min`,
        (hour.wasm / minute.wasm).toFixed(3), 'no larger than after 1 min', hour.wasm <= minute.wasm);
  } finally {
    await browser.close();
    await server.stop();
  }
}

(async () => {
  const {dir, wireBytes} = floorFolder();
  const floors = await serve(dir);
  try {
    if (!skip.has('idle')) await idle(floors);
    if (!skip.has('start')) await start(floors, wireBytes);
    if (!skip.has('journey')) await journey(floors);
    if (!skip.has('heap')) await heap();
  } finally {
    await floors.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(`web figures: ${webDir}, chromium headless, phone profile (390 × 844, pixel ratio 3, touch)`);
  console.log('| figure | app | floor | ratio | goal | met |');
  console.log('|---|---|---|---|---|---|');
  for (const r of rows) console.log(r);
})().catch(e => {
  console.error(e);
  process.exit(1);
});
