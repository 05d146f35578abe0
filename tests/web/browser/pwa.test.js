// Installable: the manifest and its icons, the app kept by its service worker so that it starts
// without the network (the documents then fail, and the screen says so), and a new build's
// worker replacing the cached app. A copy of the page folder is served, so that a test can
// make a new version of it.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {launch, partners} = require('./harness.js');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-web-'));
fs.cpSync(process.env.QZT_WEB_DIR, folder, {recursive: true});
let server;
test.before(async () => {
  process.env.QZT_WEB_DIR = folder;
  server = await partners();
});
test.after(async () => { await server?.stop(); });

const started = page => page.waitForFunction(() => window.qztStats?.frames > 0, {timeout: 20000});
const controlled = page => page.waitForFunction(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return r?.active?.state === 'activated' && (await caches.keys()).length > 0;
}, {timeout: 20000});

test('the manifest names the app and its icons, served as images', async () => {
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    // Linked once the app has drawn, so that it never competes with the start.
    await page.waitForSelector('link[rel="manifest"]');
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const answer = await fetch(link.href);
      return {type: answer.headers.get('content-type'), body: await answer.json()};
    });
    assert.equal(manifest.type, 'application/manifest+json');
    assert.equal(manifest.body.display, 'standalone');
    for (const icon of manifest.body.icons) {
      const size = await page.evaluate(src => new Promise((ok, fail) => {
        const img = new Image();
        img.onload = () => ok(`${img.naturalWidth}x${img.naturalHeight}`);
        img.onerror = () => fail(new Error(`${src} does not load`));
        img.src = src;
      }), icon.src);
      assert.equal(size, icon.sizes);
    }
    // What the browser itself says stands between the page and its install.
    await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.active, {timeout: 20000});
    await page.reload();
    await page.waitForSelector('link[rel="manifest"]');
    const cdp = await page.createCDPSession();
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await browser.close();
  }
});

test('offline, the app starts from its cache and says that the documents failed', async () => {
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    await started(page);
    await controlled(page);
    await page.close();  // its tab holds the app's lock
    const offline = await browser.newPage();
    await offline.setOfflineMode(true);
    await offline.goto(`${server.origin}/`);
    await started(offline);
    // The documents need the network: the rules say they could not be fetched.
    await offline.waitForFunction(() => [...document.querySelectorAll('article')].some(a =>
      a.textContent.includes('The rules could not be loaded. Check your connection and start the app again.')),
                                  {timeout: 30000});
  } finally {
    await browser.close();
  }
});

test('a new build replaces the cached app', async () => {
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    await started(page);
    await controlled(page);
    const [before] = await page.evaluate(() => caches.keys());
    // A new build: another page and another worker version.
    const worker = path.join(folder, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    fs.writeFileSync(path.join(folder, 'index.html'),
                     fs.readFileSync(path.join(folder, 'index.html'), 'utf8').replace('<body>', '<body data-build="next">'));
    await page.reload();
    // The new worker takes over and the page starts once more, on the new build.
    await page.waitForFunction(() => document.body.dataset.build === 'next', {timeout: 20000});
    await started(page);
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['qzt-miner-next']);
    assert.notEqual(before, 'qzt-miner-next');
  } finally {
    await browser.close();
  }
});
