// The app's own page, served by qzt-partners at / beside the documents: it starts in the
// browser and fetches its documents from its own origin, one tab per origin runs it, and a
// database of the app's name that is not the app's is refused and left as it was.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {launch, partners} = require('./harness.js');

let server;
test.before(async () => { server = await partners(); });
test.after(async () => { await server?.stop(); });

// The running app's scene as a scenario's dump prints it; empty when no app runs in the page.
const screenText = page => page.evaluate(() => (window.qztDump ? qztDump() : ''));
const noticeText = page => page.$eval('#notice', e => e.innerText);

test('served at /, the app starts and shows the documents fetched from its origin', async () => {
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    const response = await page.goto(`${server.origin}/`);
    assert.equal(response.status(), 200);
    await page.waitForFunction(() => window.qztDump && qztDump().includes('HomeBrandTitle'));
    assert.match(await screenText(page), /HomeBrandTitle: "QZT Vantor Miner"/);
    // The rules document comes from qzt-partners on the page's own origin.
    await page.waitForFunction(() => window.qztDump && qztDump().includes('Rules of the simulation'),
                               {timeout: 20000});
    assert.equal(await noticeText(page), '');
  } finally {
    await browser.close();
  }
});

test('a document that arrives replaces its placeholder where it stands: no text of it is seen to move', async () => {
  const {browser} = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.movedBodies = [];
      new PerformanceObserver(list => {
        for (const entry of list.getEntries())
          for (const source of entry.sources)
            if (source.node?.parentElement?.tagName === 'ARTICLE') movedBodies.push(source.node.textContent.slice(0, 40));
      }).observe({type: 'layout-shift', buffered: true});
    });
    await page.goto(`${server.origin}/`);
    // The rules come after the first frame, in the article that showed their placeholder.
    await page.waitForFunction(() => [...document.querySelectorAll('article')].some(
                                   a => a.children[1].textContent.includes('Coins are simulated')),
                               {timeout: 20000});
    await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.deepEqual(await page.evaluate(() => movedBodies), []);
  } finally {
    await browser.close();
  }
});

test('a second tab of the same origin says the app is open elsewhere and does not start', async () => {
  const {browser} = await launch();
  try {
    const first = await browser.newPage();
    await first.goto(`${server.origin}/`);
    await first.waitForFunction(() => window.qztDump && qztDump().includes('HomeBrandTitle'));
    const second = await browser.newPage();
    await second.goto(`${server.origin}/`);
    await second.waitForFunction(() => document.querySelector('#notice').innerText !== '');
    assert.match(await noticeText(second), /already open in another tab/);
    assert.equal(await screenText(second), '');
    // Once the first tab is gone, a new one runs the app.
    await first.close();
    const third = await browser.newPage();
    await third.goto(`${server.origin}/`);
    await third.waitForFunction(() => window.qztDump && qztDump().includes('HomeBrandTitle'));
  } finally {
    await browser.close();
  }
});

// Databases named as the app's that the app never wrote, made on a document of the same origin.
const foreign = {
  'other stores': async () => {
    const db = await new Promise((ok, fail) => {
      const r = indexedDB.open('qzt-miner', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('notes').put('keep me', 'n1');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fail(r.error);
    });
    db.close();
  },
  'a newer version': async () => {
    const db = await new Promise((ok, fail) => {
      const r = indexedDB.open('qzt-miner', 7);
      r.onupgradeneeded = () => r.result.createObjectStore('notes').put('keep me', 'n1');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fail(r.error);
    });
    db.close();
  },
  'our stores with a value we never write': async () => {
    const db = await new Promise((ok, fail) => {
      const r = indexedDB.open('qzt-miner', 1);
      r.onupgradeneeded = () => {
        r.result.createObjectStore('prefs').put({kind: 1, number: 1.5}, 'zan1');
        r.result.createObjectStore('meta').put('qzt-miner preference store 1', 'format');
      };
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fail(r.error);
    });
    db.close();
  },
};

// Everything in every database of the origin, as text.
const snapshot = () => new Promise(async (ok, fail) => {
  const out = {};
  for (const {name, version} of await indexedDB.databases()) {
    const db = await new Promise((y, n) => { const r = indexedDB.open(name); r.onsuccess = () => y(r.result); r.onerror = () => n(r.error); });
    out[name] = {version, stores: {}};
    for (const store of db.objectStoreNames) {
      const tx = db.transaction(store, 'readonly');
      const keys = tx.objectStore(store).getAllKeys();
      const values = tx.objectStore(store).getAll();
      await new Promise(y => { tx.oncomplete = y; });
      out[name].stores[store] = JSON.stringify([keys.result, values.result]);
    }
    db.close();
  }
  ok(out);
});

test('a database of the app\'s name that is not the app\'s is refused, untouched', async t => {
  for (const [name, make] of Object.entries(foreign)) {
    await t.test(name, async () => {
      const {browser} = await launch();
      try {
        const page = await browser.newPage();
        await page.goto(`${server.origin}/vantorminer/info.txt`);
        await page.evaluate(make);
        const before = await page.evaluate(snapshot);
        await page.goto(`${server.origin}/`);
        await page.waitForFunction(() => document.querySelector('#notice').innerText !== '');
        assert.match(await noticeText(page), /is not the app's, so it was left untouched/);
        assert.equal(await screenText(page), '');
        await page.goto(`${server.origin}/vantorminer/info.txt`);
        assert.deepEqual(await page.evaluate(snapshot), before);
      } finally {
        await browser.close();
      }
    });
  }
});
