#!/usr/bin/env node
// The page's long tasks (the Long Tasks API: a task of the main thread over 50 ms) while a long
// document arrives, in Debian's chromium, phone profile, no throttling. The supply document is
// served as SIZE bytes in one paragraph (the worst case for counting lines) by qzt-partners; the
// first run is gone through once, then the page is loaded again, so that the app starts on its
// main screen and the document arrives there. Printed for the long document and, as the floor,
// for the app's own short one: every long task from that load until the document is shown whole
// and two seconds more, the longest first, and the time until it was whole.
// Needs build/ (qzt-partners), build-web/web and `npm ci` in tests/web/browser.
//   node bench/web/long_document_tasks.js [SIZE]      (default 4194304)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const root = path.join(__dirname, '../..');
process.env.QZT_PARTNERS ||= path.join(root, 'build/tools/partners/qzt-partners');
process.env.QZT_WEB_DIR ||= path.join(root, 'build-web/web');
const {launch, partners} = require(path.join(root, 'tests/web/browser/harness.js'));
const {phone, throughFirstRun} = require(path.join(root, 'tests/web/browser/phone_kit.js'));
const size = Number(process.argv[2] || 4194304);

// Kept from the start of every document the page loads, before any of its scripts runs.
function observeLongTasks() {
  window.qztLongTasks = [];
  new PerformanceObserver(list => {
    for (const e of list.getEntries()) window.qztLongTasks.push({start: e.startTime, ms: e.duration});
  }).observe({type: 'longtask', buffered: true});
}

async function run(label, body) {
  const content = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-long-'));
  fs.cpSync(path.join(root, 'assets/content'), content, {recursive: true});
  if (body !== undefined) fs.writeFileSync(path.join(content, 'vantorminer/supply.txt'), body);
  const text = fs.readFileSync(path.join(content, 'vantorminer/supply.txt'), 'utf8');
  const head = text.slice(0, 12), tail = text.trimEnd().slice(-24);
  const server = await partners(['--content', content]);
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    await page.emulate(phone);
    page.on('pageerror', e => {
      throw e;
    });
    await page.evaluateOnNewDocument(observeLongTasks);
    await page.goto(`${server.origin}/`);
    await throughFirstRun(page);
    await page.reload();
    // The document's body, every byte of it, in the page.
    await page.waitForFunction(
        (head, tail) => [...document.querySelectorAll('article')].some(
            a => a.textContent.startsWith(head) && a.textContent.trimEnd().endsWith(tail)),
        {timeout: 60000, polling: 100}, head, tail);
    const whole = await page.evaluate(() => performance.now());
    await new Promise(r => setTimeout(r, 2000));
    const tasks = (await page.evaluate(() => window.qztLongTasks)).sort((a, b) => b.ms - a.ms);
    const list = tasks.map(t => `${t.ms.toFixed(0)} ms at ${(t.start / 1000).toFixed(2)} s`).join(', ');
    console.log(`${label}: whole after ${(whole / 1000).toFixed(2)} s; longest task ${
        tasks.length ? tasks[0].ms.toFixed(0) : 0} ms; ${tasks.length} long tasks${list ? ': ' + list : ''}`);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(content, {recursive: true, force: true});
  }
}

(async () => {
  const words = 'rented by the second. ';
  const body = ('A long document: ' + words.repeat(Math.ceil(size / words.length))).slice(0, size);
  await run(`document of ${size} bytes`, body);
  await run('the app\'s own document', undefined);
})().catch(e => {
  console.error(e);
  process.exit(1);
});
