// Every screen of the app at seven screen sizes, phones in both orientations, a tablet and a
// desktop window: a first run's welcome pages, rules and profile, the shop, a rental and a top-up
// through the store's sheet (its test menu open), the main screen with a miner, a withdrawal and
// its receipt, history, about, login and the quit dialog. Each screen is audited as it stands
// (screen_audit.js: nothing clipped, ellipsised, covered or out of reach, controls of 44 x 44,
// text of 12 px, no page wider than the screen) and left as a PNG in QZT_WEB_SHOTS; the summary of
// every size goes to walk-summary.txt there.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {launch, partners} = require('./harness.js');
const {shots} = require('./phone_kit.js');
const {auditScreen} = require('./screen_audit.js');

const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile';
const sizes = [
  [320, 568, 'phone'],
  [360, 640, 'phone'],
  [390, 844, 'phone'],
  [412, 915, 'phone'],
  [844, 390, 'phone'],
  [768, 1024, 'tablet'],
  [1280, 800, 'desktop'],
];
const devices = {
  phone: {deviceScaleFactor: 3, isMobile: true, hasTouch: true, userAgent: phoneAgent},
  tablet: {deviceScaleFactor: 2, isMobile: true, hasTouch: true, userAgent: phoneAgent},
  desktop: {deviceScaleFactor: 1, isMobile: false, hasTouch: false},
};
// Long unbroken texts that must wrap rather than leave their boxes.
const profile = [
  ['fullnameid', 'Augusta Ada King, Countess of Lovelace'],
  ['googleid', 'augusta.ada.king.lovelace@analytical-engine.example.org'],
  ['walletid', 'QZT1q8x7c6v5b4n3m2l1k0j9h8g7f6d5s4a3p2o1i0u9y8t7r6e5w4'], ['tagid', '20240915']
];

let server, browser;
const summary = [];
test.before(async () => {
  server = await partners();
  ({browser} = await launch());
});
test.after(async () => {
  await browser?.close();
  await server?.stop();
  fs.writeFileSync(path.join(shots, 'walk-summary.txt'), summary.filter(Boolean).join('\n') + '\n');
});

const at = name => name.startsWith('#') ? name : `[data-name="${name}"]`;
// Shown and within reach: not under another panel or a dialog's scrim.
const reachable = (page, name, timeout = 20000) => page.waitForFunction(selector => {
  const el = document.querySelector(selector);
  return el && !el.closest('[inert]') && el.checkVisibility() ? el : null;
}, {timeout}, at(name));
const gone = (page, name) => page.waitForFunction(selector => {
  const el = document.querySelector(selector);
  return !el || !el.checkVisibility();
}, {timeout: 20000}, at(name));

// A person's tap: the control is scrolled into view through the panels a finger can scroll and
// tapped at its centre. A control that cannot be tapped there (the audit has said so) is clicked
// by the script, so that the walk goes on to the screens after it.
async function press(page, name, touch) {
  await page.waitForSelector(at(name), {timeout: 20000});
  const point = await page.$eval(at(name), el => {
    if (el.closest('[inert]')) return null;
    for (let a = el.parentElement; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (!/(auto|scroll)/.test(s.overflowY)) continue;
      const box = a.getBoundingClientRect(), r = el.getBoundingClientRect();
      if (r.bottom > box.bottom) a.scrollTop += Math.min(r.bottom - box.bottom, r.top - box.top);
      if (r.top < box.top) a.scrollTop -= box.top - r.top;
    }
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    const hit = document.elementFromPoint(x, y);
    return hit && (hit === el || el.contains(hit)) ? [x, y] : null;
  });
  if (!point)
    return page.$eval(at(name), el => {
      el.focus();
      el.click();
    });
  if (touch) return page.touchscreen.tap(point[0], point[1]);
  return page.mouse.click(point[0], point[1]);
}

async function walk(width, height, kind) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const device = devices[kind];
  if (device.userAgent) await page.setUserAgent(device.userAgent);
  await page.setViewport({
    width,
    height,
    deviceScaleFactor: device.deviceScaleFactor,
    isMobile: device.isMobile,
    hasTouch: device.hasTouch,
    isLandscape: width > height
  });
  page.on('pageerror', e => {
    throw e;
  });
  await page.goto(`${server.origin}/?purchase-test-menu=1`);
  const screens = [];
  const tap = name => press(page, name, device.hasTouch);
  // What the walk waits for next; one that never comes within reach is a problem of its own,
  // and the walk goes on.
  const arrive = name => reachable(page, name, 10000).catch(() => {
    screens.push({step: 'waiting', problems: [`${name}: never came within reach`]});
  });
  // The screen as it stands once the app has drawn the last change: its picture, then its audit.
  const screen = async step => {
    await page.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
    // The picture shows each panel from its top (an earlier audit may have scrolled it).
    await page.evaluate(() => document.querySelectorAll('.scrolls, article').forEach(el => { el.scrollTop = 0; }));
    await page.screenshot({path: path.join(shots, `walk-${width}x${height}-${step}.png`)});
    screens.push({step, problems: await page.evaluate(auditScreen)});
  };
  // Typed, then waited for in the app's entry, so that the next tap meets the screen as it is
  // after the typing.
  const typeInto = async (name, text) => {
    await tap(name);
    await page.keyboard.type(text);
    await page.waitForFunction((n, t) => qztDump().includes(`${n}: ${JSON.stringify(t)}`), {}, name, text);
  };

  await arrive('WelcomeNext1Button');
  await screen('welcome-1');
  for (const [button, next, step] of [
           ['WelcomeNext1Button', 'b3', 'welcome-2'], ['b3', 'c3', 'welcome-3'], ['c3', 'd2', 'welcome-4']]) {
    await tap(button);
    await arrive(next);
    await screen(step);
  }
  await tap('d2');
  await page.waitForFunction(
      () => [...document.querySelectorAll('article')].some(
          a => a.checkVisibility() && a.textContent.includes('Rules')));
  await screen('rules');
  for (const [tab, step] of [['PrivacyTabButton', 'privacy'], ['TermsTabButton', 'terms']]) {
    await tap(tab);
    await page.waitForFunction(
        name => document.querySelector(`[data-name="${name}"]`)?.getAttribute('aria-pressed') === 'true', {}, tab);
    await screen(step);
  }
  await tap('AcceptCheckButton');
  await arrive('AcceptButton');
  await screen('rules-accepted');
  await tap('AcceptButton');
  await arrive('fullnameid');
  await screen('profile-empty');
  for (const [name, text] of profile) await typeInto(name, text);
  await screen('profile');
  await tap('ProfileOKButton');
  await arrive('MenuShopButton');
  await screen('home-first');

  await tap('MenuShopButton');
  await arrive('ShopRentR1');
  await screen('shop');
  await tap('ShopRentR2');
  await page.waitForSelector('#sheet[open]');
  await page.$eval('#sheet', el => Promise.all(el.getAnimations().map(a => a.finished)));
  await screen('sheet');
  await tap('#sheet-test-toggle');
  await page.waitForSelector('#sheet-reasons:not([hidden])');
  await screen('sheet-test-menu');
  await tap('#sheet-buy');
  await arrive('Success');
  await screen('success');
  await gone(page, 'Success');
  // A rental ends on the main screen; a top-up is bought in the shop again.
  await arrive('MenuShopButton');
  await screen('after-rental');
  await tap('MenuShopButton');
  await arrive('ShopCoins10');
  await tap('ShopCoins10');
  await page.waitForSelector('#sheet[open]');
  // Tapped once the sheet has slid in: a tap during its slide meets whatever is there by then.
  await page.$eval('#sheet', el => Promise.all(el.getAnimations().map(a => a.finished)));
  await tap('#sheet-buy');
  await arrive('Success');
  await gone(page, 'Success');
  await screen('shop-after-top-up');

  await tap('MenuHomeButton');
  await gone(page, 'ShopRentR1');
  await page.waitForFunction(() => document.querySelector('[data-name="MinersSlots"]')?.textContent === '1/16');
  await screen('home');

  await tap('MenuWithdrawalButton');
  await arrive('amount');
  await screen('withdrawal');
  await typeInto('amount', '10');
  await tap('WithdrawConfirm');
  await arrive('WithdrawSheetOK');  // a withdrawal asks first
  await screen('withdrawal-sheet');
  await tap('WithdrawSheetOK');
  await arrive('paymentD');
  await page.waitForFunction(() => /relay/.test(document.querySelector('[data-name="noticeStatus"]')?.textContent));
  await screen('withdrawal-receipt');
  await tap('WithdrawReceiptOK');
  await gone(page, 'paymentD');
  await tap('MenuHomeButton');
  await gone(page, 'amount');

  for (const [button, panel, close, step] of [
           ['HomeHistoryButton', 'HistoryList', 'HistoryClose', 'history'],
           ['HomeAboutButton', 'AboutSection1Text', 'AboutClose', 'about'],
           ['HomeLoginButton', 'LoginText', 'LoginCloseButton', 'login']]) {
    await tap(button);
    await arrive(panel);
    await screen(step);
    await tap(close);
    await gone(page, panel);
  }
  await tap('HomeQuitButton');
  await arrive('QuitOKButton');
  await screen('quit');
  await tap('QuitCancelButton');
  await gone(page, 'QuitOKButton');
  await context.close();
  return screens;
}

// The sizes walk at the same time, each in its own browser context: most of a walk is waiting for
// the app's countdowns, which run on its own clock whatever else the machine does.
test.describe('the walk', {concurrency: true}, () => {
  sizes.forEach(([width, height, kind], i) => {
    test(`every screen at ${width} x ${height} (${kind})`, async () => {
      const screens = await walk(width, height, kind);
      const found = screens.flatMap(s => s.problems.map(p => `  ${s.step}: ${p}`));
      const line = `walk ${width}x${height}: ${screens.length} screens audited, problems: ${found.length}`;
      summary[i] = [line, ...found].join('\n');
      console.log(summary[i]);
      assert.equal(found.length, 0, summary[i]);
    });
  });
});
