// The store's sheet when a purchase fails, as the desktop's dialog does it: the failure menu
// behind `?purchase-test-menu`, the outcome in plain words until OK or back, and nothing granted.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {tap, reachable, back, shot, sheetRisen, sheetBuy, openPhone, throughFirstRun} = require('./phone_kit.js');

const sheetState = page => page.$eval('#sheet', el => {
  const shown = id => document.getElementById(id).checkVisibility();
  return {open: el.open, heading: document.getElementById('sheet-heading').textContent,
          outcome: shown('sheet-outcome') ? document.getElementById('sheet-outcome').textContent : null,
          note: document.getElementById('sheet-note').textContent, focused: document.activeElement.id,
          buttons: [...el.querySelectorAll('button')].filter(b => b.checkVisibility()).map(b => b.textContent)};
});
// What a purchase could have changed: the free slots and the balance.
const holdings = page => page.evaluate(() => ({
  slots: /(\d+) of 16 slots free/.exec(document.body.textContent)?.[1],
  balance: document.querySelector('[data-role="balance"]')?.textContent,
}));

let phone;
test.before(async () => {
  phone = await openPhone('?purchase-test-menu=1');
  await throughFirstRun(phone.page);
});
test.after(async () => { await phone?.close(); });

test('a declined payment grants nothing and stays on its outcome until OK', async () => {
  const {page} = phone;
  await tap(page, 'MenuShopButton');
  await reachable(page, 'ShopRentR2');
  const before = await holdings(page);
  assert.equal(before.slots, '16');
  await tap(page, 'ShopRentR2');
  await sheetRisen(page);
  await page.tap('#sheet-test-toggle');
  // Every reason but the person's own cancel, in the desktop's words.
  assert.deepEqual((await sheetState(page)).buttons.slice(3), [
    'Purchasing is unavailable', 'Another purchase is still pending', 'This product is unavailable',
    'The purchase could not be verified', 'Payment declined', 'This purchase was already made', 'The purchase failed']);
  assert.equal(await page.$eval('#sheet-test-toggle', b => b.getAttribute('aria-expanded')), 'true');
  // Tab stays on the sheet's buttons, in their order, and never reaches the shop under it.
  await page.focus('#sheet-buy');
  const walked = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    walked.push(await page.evaluate(() => document.activeElement === document.body ? 'BODY'
                                      : document.getElementById('sheet').contains(document.activeElement)
                                      ? document.activeElement.dataset.reason || document.activeElement.id : 'OUTSIDE'));
  }
  assert.deepEqual(walked.slice(0, 8), ['sheet-test-toggle', 'PurchasingUnavailable', 'ExistingPurchasePending',
                                       'ProductUnavailable', 'SignatureInvalid', 'PaymentDeclined', 'DuplicateTransaction',
                                       'Unknown']);
  assert.ok(!walked.includes('OUTSIDE'), walked.join(' '));
  await page.focus('#sheet-buy');
  await shot(page, 'shop_sheet_failures.png');
  await page.tap('#sheet-reasons [data-reason="PaymentDeclined"]');

  assert.deepEqual(await sheetState(page), {open: true, heading: 'PURCHASE NOT COMPLETED', outcome: 'Payment declined',
                                           note: 'Nothing was charged.', focused: 'sheet-ok', buttons: ['OK']});
  await shot(page, 'shop_declined.png');
  // The shop heard of the failure (a frame has run since) and granted nothing.
  const frames = await page.evaluate(() => qztApp._qzt_web_frames_run());
  await page.waitForFunction(n => qztApp._qzt_web_frames_run() > n + 2, {}, frames);
  assert.deepEqual(await holdings(page), before);
  assert.ok((await sheetState(page)).open, 'the outcome waits for OK');

  await page.tap('#sheet-ok');
  await page.waitForFunction(() => !document.querySelector('#sheet').open);
  await reachable(page, 'ShopRentR2');
  assert.deepEqual(await holdings(page), before);

  // The history says where nothing went: the product, the reason and when.
  await tap(page, 'MenuHomeButton');
  await tap(page, 'HomeHistoryButton');
  await page.waitForFunction(() => /Miner R2 rental: not bought, payment declined\n\w{3} \d+, \d{4} \d+:\d\d/.test(
    document.querySelector('[data-name="HistoryList"]')?.innerText ?? ''));
  await tap(page, 'HistoryClose');
  await tap(page, 'MenuShopButton');
});

test('Cancel shows "Purchase cancelled", back dismisses it, and the next purchase goes through', async () => {
  const {page} = phone;
  await tap(page, 'ShopRentR2');
  await sheetRisen(page);
  await page.tap('#sheet-cancel');
  const cancelled = await sheetState(page);
  assert.equal(cancelled.outcome, 'Purchase cancelled');
  assert.deepEqual(cancelled.buttons, ['OK']);
  // Back on an outcome is its OK, and goes no further: the shop stays.
  await back(page);
  await page.waitForFunction(() => !document.querySelector('#sheet').open);
  await reachable(page, 'ShopRentR2');
  assert.equal((await holdings(page)).slots, '16');

  // Back while confirming cancels, as Cancel does.
  await tap(page, 'ShopRentR2');
  await sheetRisen(page);
  await back(page);
  assert.equal((await sheetState(page)).outcome, 'Purchase cancelled');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#sheet').open);

  // No failure left anything pending: a purchase now completes.
  await tap(page, 'ShopRentR2');
  await sheetBuy(page);
  await page.waitForFunction(() => /15 of 16 slots free/.test(document.body.textContent));
});
