// The browser's store taken away under the running app, as a person clearing the site's data
// or the browser evicting it does (the DevTools protocol's Storage.clearDataForOrigin): the
// app opens it again and writes everything it holds, so a purchase made afterwards survives a
// reload; when it cannot be opened again, a lasting notice says that nothing is being saved.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {reachable, tap, sheetBuy, openPhone, throughFirstRun} = require('./phone_kit.js');

const balance = page => page.$eval('[data-role="balance"]', el => parseFloat(el.textContent));
const noticeText = page => page.$eval('#notice', el => (el.hidden ? '' : el.textContent));

// Every save's outcome, kept on the page for the failure messages.
const recordSaves = page => page.evaluate(() => {
  window.saveOutcomes = [];
  qztApp.qztPrefs.onSettled = (n, failed, error) => saveOutcomes.push({n, failed: !!failed, error});
});

const clearSiteData = async page => {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', {origin: new URL(page.url()).origin, storageTypes: 'all'});
  await cdp.detach();
};

// The ways a store goes: the site's data cleared, or the database deleted by another page.
const vanishings = {
  'the site\'s data cleared': clearSiteData,
  'the database deleted by another page': async page => {
    const other = await page.browser().newPage();
    await other.goto(`${new URL(page.url()).origin}/vantorminer/info.txt`);
    await other.evaluate(() => new Promise((ok, fail) => {
      const r = indexedDB.deleteDatabase('qzt-miner');
      r.onsuccess = ok;
      r.onerror = () => fail(r.error);
    }));
    await other.close();
  },
};

// Hands what changed to the store and waits until that save is written.
const saveWritten = async page => {
  const n = await page.evaluate(() => {
    qztApp._qzt_web_save();
    return qztApp.qztPrefs.handedOver;
  });
  await page.waitForFunction(n => qztApp.qztPrefs.written >= n, {timeout: 20000}, n).catch(async () => {
    const last = await page.evaluate(() => saveOutcomes.slice(-3));
    throw new Error(`the save after the purchase was never written; the last outcomes: ${JSON.stringify(last)}`);
  });
};

const reload = async page => {
  await page.evaluate(() => {
    window.qztReloading = true;
    location.reload();
  });
  await page.waitForFunction(() => !window.qztReloading, {timeout: 20000});
  await page.waitForFunction(() => window.qztStats?.frames > 0, {timeout: 20000});
};

test('a top-up bought after the store vanished survives a reload', async t => {
  for (const [way, vanish] of Object.entries(vanishings)) await t.test(way, () => buyAfter(vanish));
});

async function buyAfter(vanish) {
  const phone = await openPhone();
  try {
    const {page} = phone;
    await throughFirstRun(page);
    await recordSaves(page);
    await tap(page, 'MenuShopButton');
    await reachable(page, 'ShopCoins10');
    const before = await balance(page);

    await vanish(page);
    await tap(page, 'ShopCoins10');
    await sheetBuy(page);
    await page.waitForFunction(
        b => parseFloat(document.querySelector('[data-role="balance"]').textContent) > b, {}, before);
    const granted = await balance(page);
    await saveWritten(page);
    assert.ok(await page.evaluate(() => qztApp.qztPrefs.reopened) >= 1, 'the store was not opened again');
    assert.equal(await noticeText(page), '');

    await reload(page);
    // The profile from before the clear is there too (no first run), and the top-up.
    await reachable(page, 'MenuShopButton');
    assert.match(await page.evaluate(() => qztDump()), /ada@example\.org/);
    await tap(page, 'MenuShopButton');
    assert.ok(await balance(page) >= granted, `${await balance(page)} < ${granted}`);
  } finally {
    await phone.close();
  }
}

test('a store that cannot be opened again leaves a lasting notice that nothing is being saved', async () => {
  const phone = await openPhone();
  try {
    const {page} = phone;
    await throughFirstRun(page);
    await recordSaves(page);
    // This page can open no database any more, as a browser that refuses the site its storage.
    await page.evaluate(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('storage refused by the test', 'UnknownError');
      };
    });
    await clearSiteData(page);
    await tap(page, 'MenuShopButton');
    await tap(page, 'ShopCoins10');
    await sheetBuy(page);
    const lost = /^Nothing is being saved: .*storage refused by the test/;
    await page.waitForFunction(
        source => new RegExp(source).test(document.getElementById('notice').textContent), {timeout: 20000},
        lost.source);
    // Still said after later saves, which fail and try to open the store again.
    const frames = await page.evaluate(() => qztApp._qzt_web_frames_run());
    await page.evaluate(() => qztApp._qzt_web_save());
    await page.waitForFunction(n => qztApp._qzt_web_frames_run() > n + 2, {}, frames);
    assert.match(await noticeText(page), lost);
    const last = await page.evaluate(() => saveOutcomes.at(-1));
    assert.equal(last.failed, true);
    assert.match(last.error, /cannot be opened again: .*storage refused by the test/);
  } finally {
    await phone.close();
  }
});
