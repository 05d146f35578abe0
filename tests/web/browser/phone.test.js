// The app as a person uses it on a phone: 390 x 844 CSS pixels at a pixel ratio of 3, touch
// input, served by qzt-partners. One journey on one browser profile, step by step: the first
// run's welcome, rules and profile, a rental and a top-up through the store's sheet, a
// withdrawal with its receipt and its notice reaching the relay, back closing the keyboard and
// then the shop, a double back opening the quit dialog, and a reload that keeps it all.
// Each screen is left as a PNG in QZT_WEB_SHOTS (the build folder).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {launch, partners} = require('./harness.js');
const {phone, at, shot, reachable, gone, tap, textOf, waitText, back, sheetRisen, sheetBuy} = require('./phone_kit.js');

let server, browser, page;
test.before(async () => {
  server = await partners();
  ({browser} = await launch());
  page = await browser.newPage();
  await page.emulate(phone);
  page.on('pageerror', e => { throw e; });
  await page.goto(`${server.origin}/`);
});
test.after(async () => {
  await browser?.close();
  await server?.stop();
});

test('first run: the welcome, the rules and the profile', async () => {
  await reachable(page, 'WelcomeSkipButton');
  // Real text in buttons that a screen reader names, and the screen under the welcome out of reach.
  assert.equal(await page.$eval(at('WelcomeNext1Button'), el => el.tagName), 'BUTTON');
  assert.equal(await page.$eval(at('WelcomeNext1Button'), el => el.textContent), 'Next');
  assert.equal(await page.$eval(at('AcceptCheckButton'), el => !!el.closest('[inert]')), true);
  await shot(page, 'welcome.png');
  await tap(page, 'WelcomeSkipButton');
  await tap(page, 'd2');

  await tap(page, 'AcceptCheckButton');
  // The rules document fetched from the origin, in a scrolling article.
  await page.waitForFunction(() => [...document.querySelectorAll('article')].some(a => a.checkVisibility() &&
                                                                                     a.textContent.includes('Rules')));
  await shot(page, 'rules.png');
  await tap(page, 'AcceptButton');

  await reachable(page, 'fullnameid');
  // Each entry is named by the label shown above it, which stays while it is typed into; the
  // Google ID brings up the e-mail keyboard; a first run has no Cancel.
  const entries = await page.evaluate(() => ['fullnameid', 'googleid', 'walletid', 'tagid'].map(name => {
    const el = document.querySelector(`input[data-name="${name}"]`);
    const label = document.getElementById(el.getAttribute('aria-labelledby'));
    return {name: label?.textContent, labelShown: !!label?.checkVisibility(), inputMode: el.inputMode,
            autocomplete: el.autocomplete, enter: el.enterKeyHint};
  }));
  assert.deepEqual(entries, [
    {name: 'Full name', labelShown: true, inputMode: 'text', autocomplete: 'name', enter: 'next'},
    {name: 'Google ID (e-mail address)', labelShown: true, inputMode: 'email', autocomplete: 'email', enter: 'next'},
    {name: 'Wallet address', labelShown: true, inputMode: 'text', autocomplete: 'off', enter: 'next'},
    {name: 'Tag of the wallet address', labelShown: true, inputMode: 'text', autocomplete: 'off', enter: 'go'}]);
  assert.equal(await page.$(at('ProfileCancelButton')), null);
  // The keyboard's Next goes from entry to entry; on the last one it saves.
  await tap(page, 'fullnameid');
  for (const [name, text] of [['fullnameid', 'Ada Byron'], ['googleid', 'ada@example.org'], ['walletid', 'QZT1wallet'],
                              ['tagid', '77']]) {
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), name);
    await page.keyboard.type(text);
    if (name !== 'tagid') await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => /tagid: "77"/.test(qztDump()));
  await shot(page, 'profile.png');
  await page.keyboard.press('Enter');
  await reachable(page, 'MenuShopButton');
  assert.match(await page.evaluate(() => qztDump()), /googleid1: "ada@example.org"/);

  // Opened again, the form can be left without saving: what was stored stays.
  await tap(page, 'HomeProfileButton');
  await reachable(page, 'ProfileCancelButton');
  await page.$eval(at('fullnameid'), el => el.select());
  await page.keyboard.type('Someone Else');
  await shot(page, 'profile_again.png');
  await tap(page, 'ProfileCancelButton');
  await reachable(page, 'MenuShopButton');
  await page.waitForFunction(() => /fullname1: "Ada Byron"/.test(qztDump()));
  // The entries left no caret in the page behind them (the browser would place it every frame).
  await page.waitForFunction(() => getSelection().rangeCount === 0);
  await shot(page, 'main.png');
});

test('a rental and a top-up through the store\'s sheet', async () => {
  await tap(page, 'MenuShopButton');
  await tap(page, 'ShopRentR2');
  await sheetRisen(page);
  // A sheet on the bottom edge, over the screen, holding the focus; the failure menu only when
  // the address asks for it.
  const sheet = await page.$eval('#sheet', el => ({bottom: el.getBoundingClientRect().bottom, text: el.innerText,
                                                    focused: el.contains(document.activeElement),
                                                    menu: document.getElementById('sheet-test').checkVisibility()}));
  assert.equal(Math.round(sheet.bottom), 844);
  assert.match(sheet.text, /CONFIRM PURCHASE[\s\S]*Miner R2[\s\S]*\$9\.99/);
  assert.ok(sheet.focused);
  assert.equal(sheet.menu, false);
  await shot(page, 'shop_sheet.png');
  await sheetBuy(page);
  // The receipt's message wraps at its blanks and never inside the address but at its "@"; its
  // text is the app's, whole.
  const breaks = await page.$eval(at('paymentE'), el => {
    const text = el.textContent;
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const tops = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      for (let i = 0; i < node.length; ++i) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        tops.push(range.getClientRects()[0]?.top ?? null);
      }
    const bad = [];
    for (let i = 1; i < text.length; ++i)
      if (tops[i] !== null && tops[i - 1] !== null && tops[i] > tops[i - 1] + 1 && text[i - 1] !== ' ' && text[i] !== '@')
        bad.push(text.slice(Math.max(0, i - 8), i) + '|' + text.slice(i, i + 8));
    return {text, bad};
  });
  assert.match(breaks.text, /with Google ID: ada@example\.org with name Ada Byron$/);
  assert.deepEqual(breaks.bad, []);
  await page.waitForFunction(() => /15 of 16 slots free/.test(document.body.textContent));
  await gone(page, 'Success');
  // The main screen shows the way to the minimum, and each tick's gain rises from the balance.
  await tap(page, 'MenuHomeButton');
  await waitText(page, 'MiningProgressLine', /QZT to the 10 QZT minimum — about \d+ days at 0\.00002 QZT a second/);
  await waitText(page, 'BalanceTick', /^\+0\.00002$/);
  assert.equal(await page.$eval(at('BalanceTick'), el => el.getAttribute('aria-hidden')), 'true');
  await shot(page, 'main_progress.png');
  await tap(page, 'MenuShopButton');

  await tap(page, 'ShopCoins10');
  await sheetBuy(page);
  await page.waitForFunction(() => /1\d(\.\d+)? QZT/.test(document.querySelector('[data-role="balance"]')?.textContent));
  await shot(page, 'shop_success.png');
  await gone(page, 'Success');
  await shot(page, 'shop.png');
});

test('a withdrawal with its receipt, and its notice at the relay', async () => {
  await tap(page, 'MenuWithdrawalButton');
  await reachable(page, 'amount');
  assert.equal(await page.$eval(at('amount'), el => el.inputMode), 'numeric');
  assert.equal(await page.$eval(at('amount'), el => el.enterKeyHint), 'go');
  await tap(page, 'amount');
  // A refusal is shown as one and read out: the error style with its mark, in a live region.
  await page.keyboard.type('9');
  await page.keyboard.press('Enter');
  await waitText(page, 'error', /^Failed, Minimum withdrawal is 10 QZT\.$/);
  assert.deepEqual(await page.$eval(at('error'), el => ({error: el.classList.contains('error'),
                                                          live: el.getAttribute('aria-live')})),
                   {error: true, live: 'polite'});
  assert.equal(await page.$eval(at('amount'), el => document.getElementById(el.getAttribute('aria-describedby'))
                                                   ?.textContent), 'Whole QZT, at least 10');
  await shot(page, 'withdrawal_refused.png');
  // Typed as it is: nothing filters the text on the way to the app. Enter asks first.
  await page.$eval(at('amount'), el => el.select());
  await page.keyboard.type('10');
  const qzt = async () => parseFloat(await textOf(page, 'balance2'));  // the miner adds to it meanwhile
  const balance = await qzt();
  await page.keyboard.press('Enter');
  await reachable(page, 'WithdrawSheetOK');
  assert.equal(await textOf(page, 'WithdrawSheetQuestion'), 'Withdraw 10 QZT to wallet QZT1wallet (tag 77)?');
  assert.equal(await page.$eval(at('WithdrawSheet'), el => el.getAttribute('role')), 'dialog');
  await shot(page, 'withdrawal_sheet.png');
  // Cancel: nothing leaves the balance, and nothing is posted.
  await tap(page, 'WithdrawSheetCancel');
  await gone(page, 'WithdrawSheetOK');
  const kept = await qzt();
  assert.ok(kept >= balance && kept < balance + 1, `${balance} QZT before, ${kept} QZT after Cancel`);
  assert.ok(!fs.existsSync(path.join(server.state, 'notices.jsonl')) ||
            fs.readFileSync(path.join(server.state, 'notices.jsonl'), 'utf8').trim() === '');
  // Withdraw: once.
  await tap(page, 'WithdrawConfirm');
  await tap(page, 'WithdrawSheetOK');
  await reachable(page, 'paymentD');
  assert.match(await textOf(page, 'paymentB'), /10 QZT will be sent to: QZT1wallet \( 77 \)/);
  await waitText(page, 'noticeStatus', /Notice sent to the relay\./);
  await shot(page, 'withdrawal_receipt.png');
  const notices = fs.readFileSync(path.join(server.state, 'notices.jsonl'), 'utf8').trim().split('\n');
  assert.equal(notices.length, 1);
  assert.match(notices[0], /ada@example\.org/);
  assert.match(notices[0], /QZT1wallet/);
  assert.match(notices[0], new RegExp((await textOf(page, 'paymentC')).trim()));
  await tap(page, 'WithdrawReceiptOK');
  await gone(page, 'paymentD');

  // The history adds it up: mined, topped up, withdrawn and the balance they make.
  await tap(page, 'MenuHomeButton');
  await tap(page, 'HomeHistoryButton');
  await waitText(page, 'HistoryTotals', /^Mined 0\.\d+ QZT · topped up 10 QZT · withdrawn 10 QZT\nTogether: /);
  await shot(page, 'history.png');
  await tap(page, 'HistoryClose');
  await tap(page, 'MenuWithdrawalButton');
});

test('back closes the keyboard first, then the shop; a double back opens the quit dialog', async () => {
  await tap(page, 'amount');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'amount');
  await back(page);
  assert.notEqual(await page.evaluate(() => document.activeElement.dataset.name), 'amount');
  await reachable(page, 'WithdrawConfirm');  // still on the withdrawal

  await tap(page, 'MenuShopButton');
  await reachable(page, 'ShopRentR1');
  await back(page);
  await gone(page, 'ShopRentR1');
  await reachable(page, 'MenuShopButton');

  await back(page);
  await back(page);
  await reachable(page, 'QuitOKButton');
  // A modal dialog, named by its title, with the focus inside and the rest inert.
  const dialog = await page.$eval(at('Quit'), el => ({role: el.getAttribute('role'), modal: el.getAttribute('aria-modal'),
                                                      label: document.getElementById(el.getAttribute('aria-labelledby'))?.textContent,
                                                      focused: el.contains(document.activeElement)}));
  assert.deepEqual(dialog, {role: 'dialog', modal: 'true', label: 'Quit QZT Vantor Miner?', focused: true});
  assert.equal(await page.$eval(at('MenuShopButton'), el => !!el.closest('[inert]')), true);
  // Every control outside the dialog is out of reach, every one in it can be used; closed, none is inert.
  const reach = await page.$eval(at('Quit'), dialog => {
    const controls = [...document.querySelectorAll('#screen button, #screen input')];
    return {under: controls.filter(el => !dialog.contains(el)).length,
            wrong: controls.filter(el => !!el.closest('[inert]') === dialog.contains(el)).map(el => el.dataset.name)};
  });
  assert.ok(reach.under > 0);
  assert.deepEqual(reach.wrong, []);
  await shot(page, 'quit.png');
  await tap(page, 'QuitCancelButton');
  await gone(page, 'QuitOKButton');
  assert.deepEqual(await page.$$eval('#screen [inert]', els => els.map(el => el.dataset.name)), []);
});

test('a reload keeps the profile, the rental and the balance', async () => {
  const balance = await page.$eval('[data-role="balance"]', el => el.textContent);
  await page.evaluate(() => qztApp._qzt_web_save());
  await page.evaluate(() => { window.qztReloading = true; location.reload(); });
  await page.waitForFunction(() => !window.qztReloading, {timeout: 20000});
  await page.waitForFunction(() => window.qztStats?.frames > 0, {timeout: 20000}).catch(async e => {
    await shot(page, 'failed-reload.png');
    throw new Error(`${e.message}: ${await page.$eval('#notice', n => n.textContent)}`);
  });
  await tap(page, 'MenuShopButton');
  await page.waitForFunction(() => /15 of 16 slots free/.test(document.body.textContent));
  assert.match(await page.evaluate(() => qztDump()), /ada@example\.org/);
  // Mining goes on, so the balance is at least what it was.
  const after = await page.$eval('[data-role="balance"]', el => el.textContent);
  assert.ok(parseFloat(after) >= parseFloat(balance), `${after} < ${balance}`);
});
