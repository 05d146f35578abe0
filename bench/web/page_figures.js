#!/usr/bin/env node
// Figures of the web app in Debian's chromium on this machine, phone profile, no throttling:
// the first frame's time after navigation (a fresh profile, so nothing cached), over several
// starts, and the CPU the whole browser uses (every process of it) while the app idles on its
// main screen with the ticker moving. Needs build/ (qzt-partners) and build-web/web, and
// `npm ci` in tests/web/browser.   node bench/web/page_figures.js [starts] [idle seconds]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const root = path.join(__dirname, '../..');
process.env.QZT_PARTNERS ||= path.join(root, 'build/tools/partners/qzt-partners');
process.env.QZT_WEB_DIR ||= path.join(root, 'build-web/web');
const {launch, partners} = require(path.join(root, 'tests/web/browser/harness.js'));
const phone = {viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
               userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'};

// CPU seconds of a process and all its descendants, from /proc.
function treeCpu(pid) {
  const tick = 100;  // USER_HZ on Linux
  const children = new Map();
  let own = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]);
    const cpu = (Number(fields[11]) + Number(fields[12])) / tick;
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push([Number(entry), cpu]);
    if (Number(entry) === pid) own = cpu;
  }
  let total = own;
  const walk = p => { for (const [c, cpu] of children.get(p) || []) { total += cpu; walk(c); } };
  walk(pid);
  return total;
}

(async () => {
  const starts = Number(process.argv[2] || 5), idle = Number(process.argv[3] || 20);
  const server = await partners();
  const firsts = [];
  try {
    for (let i = 0; i < starts; ++i) {
      const {browser} = await launch();
      const page = await browser.newPage();
      await page.emulate(phone);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => window.qztStats?.firstFrame > 0, {timeout: 30000});
      firsts.push(await page.evaluate(() => qztStats.firstFrame));
      if (i + 1 < starts) { await browser.close(); continue; }
      // Past the first run to the main screen, where the ticker runs.
      for (const name of ['WelcomeSkipButton', 'd2', 'AcceptCheckButton', 'AcceptButton', 'ProfileOKButton']) {
        await page.waitForSelector(`[data-name="${name}"]`);
        await page.tap(`[data-name="${name}"]`);
        await new Promise(r => setTimeout(r, 300));
      }
      await page.waitForSelector('[data-name="MenuShopButton"]');
      await new Promise(r => setTimeout(r, 3000));
      const pid = browser.process().pid;
      const before = treeCpu(pid), t0 = Date.now();
      const frames0 = await page.evaluate(() => qztStats.frames);
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
      const busy0 = await busy();
      await new Promise(r => setTimeout(r, idle * 1000));
      const cpu = treeCpu(pid) - before, seconds = (Date.now() - t0) / 1000;
      const frames = await page.evaluate(() => qztStats.frames) - frames0;
      const main = (await busy()) - busy0;
      firsts.sort((a, b) => a - b);
      console.log(`first frame after navigation (ms, ${starts} fresh starts): min ${firsts[0].toFixed(0)}, ` +
                  `median ${firsts[Math.floor(firsts.length / 2)].toFixed(0)}, max ${firsts[firsts.length - 1].toFixed(0)}`);
      console.log(`idle main screen, ${seconds.toFixed(1)} s: ${(100 * cpu / seconds).toFixed(1)} % of a core ` +
                  `(all chromium processes; the page's main thread ${(100 * main / seconds).toFixed(1)} %), ` +
                  `${(frames / seconds).toFixed(1)} app frames a second`);
      await browser.close();
    }
  } finally {
    await server.stop();
  }
})();
