#!/usr/bin/env node
// Figures of the web app in Debian's chromium on this machine, phone profile, no throttling:
// the first frame's time after navigation (a fresh profile, so nothing cached) over several
// starts, and the processor time while the app idles on its main screen with the ticker moving:
// the page's main thread (DevTools' TaskDuration) and each kind of chromium process (from /proc).
// Two floors are measured in the same run, on the same browser: an empty page that only asks
// for animation frames, and one that moves a single composited text by a transform each frame
// (what the ticker needs at least). `--gpu` composites through SwiftShader's GL in the GPU
// process instead of chromium's software compositor, which separates the page's share from the
// rastering and compositing of 1170 × 2532 pixels. Needs build/ (qzt-partners), build-web/web and
// `npm ci` in tests/web/browser.   node bench/web/page_figures.js [starts] [idle seconds] [--gpu]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const root = path.join(__dirname, '../..');
process.env.QZT_PARTNERS ||= path.join(root, 'build/tools/partners/qzt-partners');
process.env.QZT_WEB_DIR ||= path.join(root, 'build-web/web');
const {launch, partners, serve} = require(path.join(root, 'tests/web/browser/harness.js'));
const phone = {viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
               userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'};
const args = process.argv.slice(2).filter(a => !a.startsWith('--'));
const gpu = process.argv.includes('--gpu');
const starts = Number(args[0] || 5), idle = Number(args[1] || 20);
// The harness turns the GPU off; these switches turn GL compositing on again, on SwiftShader.
const gpuSwitches = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
const open = () => gpu ? launchWithGpu() : launch();

async function launchWithGpu() {
  const puppeteer = require(path.join(root, 'tests/web/browser/node_modules/puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-chromium-'));
  const flags = ['--headless', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', ...gpuSwitches];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const executablePath = process.env.QZT_CHROMIUM || '/usr/bin/chromium';
  return {browser: await puppeteer.launch({executablePath, args: flags, headless: true, userDataDir: profile})};
}

// The processes under `pid` (itself included): pid -> {kind, cpu seconds}, the kind being
// browser, renderer, gpu-process or utility.
function processTree(pid) {
  const tick = 100;  // USER_HZ on Linux
  const children = new Map(), all = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat, cmdline;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]), id = Number(entry);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(id);
    all.set(id, {kind: (/--type=([a-z-]+)/.exec(cmdline) || [, 'browser'])[1],
                 cpu: (Number(fields[11]) + Number(fields[12])) / tick});
  }
  const tree = new Map();
  const walk = p => {
    if (all.has(p)) tree.set(p, all.get(p));
    for (const c of children.get(p) || []) walk(c);
  };
  walk(pid);
  return tree;
}

// Over `seconds` on `page`: % of a core for its main thread and for each kind of process (a
// process that ended meanwhile, as a closed page's renderer, counts for nothing).
async function idleFigures(browser, page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  const before = processTree(pid), main0 = await busy(), t0 = Date.now();
  await new Promise(r => setTimeout(r, seconds * 1000));
  const after = processTree(pid), main = (await busy()) - main0, s = (Date.now() - t0) / 1000;
  const kinds = {};
  let all = 0;
  for (const [id, {kind, cpu}] of after) {
    const used = 100 * (cpu - (before.get(id)?.cpu || 0)) / s;
    kinds[kind] = (kinds[kind] || 0) + used;
    all += used;
  }
  return {main: 100 * main / s, all, kinds};
}

const percent = x => `${x.toFixed(1)} %`;
const show = (label, f) => console.log(`${label}: page main thread ${percent(f.main)}; all chromium ${percent(f.all)} (` +
  Object.entries(f.kinds).filter(([, v]) => v >= 0.05).map(([k, v]) => `${k} ${percent(v)}`).join(', ') + ')');

// The floors: pages of no app at all, on the same phone profile.
function floorFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-floor-'));
  const page = move => `<!doctype html><html lang="en"><title>floor</title><body style="margin:0;background:#0E1726">
<div style="position:absolute;top:100px;left:0;width:390px;height:32px;overflow:hidden;background:#101B2E">
<div id="t" style="position:absolute;white-space:nowrap;color:#F5C451;font:15px sans-serif;will-change:transform">
QZT mining never sleeps: every rented miner adds to your balance once a second.</div></div>
<script>let x = 419; const t = document.getElementById('t');
const f = () => { x = x < -900 ? 419 : x - 0.67; ${move ? "t.style.transform = `translate(${x}px, 4px)`;" : ''}
requestAnimationFrame(f); }; requestAnimationFrame(f);</script></body></html>`;
  fs.writeFileSync(path.join(dir, 'frames.html'), page(false));
  fs.writeFileSync(path.join(dir, 'ticker.html'), page(true));
  return dir;
}

(async () => {
  const server = await partners();
  const floors = await serve(floorFolder());
  const firsts = [], paints = [];
  try {
    for (let i = 0; i < starts; ++i) {
      const {browser} = await open();
      const page = await browser.newPage();
      await page.emulate(phone);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => window.qztStats?.firstFrame > 0, {timeout: 30000});
      firsts.push(await page.evaluate(() => qztStats.firstFrame));
      // The first paint (the page's own, before the app draws) for scale: what the browser
      // takes to show anything at all of this page.
      paints.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN));
      if (i + 1 < starts) { await browser.close(); continue; }
      // Past the first run to the main screen, where the ticker runs.
      for (const name of ['WelcomeSkipButton', 'd2', 'AcceptCheckButton', 'AcceptButton', 'ProfileOKButton']) {
        await page.waitForSelector(`[data-name="${name}"]`);
        await page.tap(`[data-name="${name}"]`);
        await new Promise(r => setTimeout(r, 300));
      }
      await page.waitForSelector('[data-name="MenuShopButton"]');
      await new Promise(r => setTimeout(r, 3000));
      const spread = list => {
        const sorted = list.filter(Number.isFinite).sort((a, b) => a - b);
        if (!sorted.length) return "n/a";
        return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} (${sorted[0].toFixed(0)}–` +
               `${sorted[sorted.length - 1].toFixed(0)})`;
      };
      console.log(`after navigation, ms over ${starts} fresh starts: the app's first frame ${spread(firsts)}; ` +
                  `the page's first paint ${spread(paints)}`);
      console.log(`idle, ${idle} s each, ${gpu ? 'GL compositing on SwiftShader' : 'software compositing'}:`);
      const frames0 = await page.evaluate(() => qztStats.frames), t0 = Date.now();
      const app = await idleFigures(browser, page, idle);
      const rate = (await page.evaluate(() => qztStats.frames) - frames0) / ((Date.now() - t0) / 1000);
      show(`  the app's main screen (${rate.toFixed(1)} app frames a second)`, app);
      await page.close();
      for (const [file, label] of [['frames.html', 'floor: animation frames only'],
                                   ['ticker.html', 'floor: one text moved by a transform each frame']]) {
        const floor = await browser.newPage();
        await floor.emulate(phone);
        await floor.goto(`${floors.origin}/${file}`);
        await new Promise(r => setTimeout(r, 1000));
        show(`  ${label}`, await idleFigures(browser, floor, idle));
        await floor.close();
      }
      await browser.close();
    }
  } finally {
    await floors.close();
    await server.stop();
  }
})();
