// What the phone tests share: the phone's profile (390 x 844 CSS pixels, pixel ratio 3, touch),
// the app served by qzt-partners in a fresh browser, finding and tapping the screen's objects by
// name, the browser's back, the store's sheet, and the first run that every journey starts with.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {launch, partners} = require('./harness.js');

const shots = process.env.QZT_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-shots-'));
fs.mkdirSync(shots, {recursive: true});

const phone = {viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
               userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile'};

const at = name => `[data-name="${name}"]`;
const shot = (page, file) => page.screenshot({path: path.join(shots, file)});
// Shown and within reach: on the page, not under another panel or a dialog's scrim.
const reachable = (page, name) => page.waitForFunction(
  selector => {
    const el = document.querySelector(selector);
    return el && !el.closest('[inert]') && el.checkVisibility() ? el : null;
  }, {timeout: 20000}, at(name));
const gone = (page, name) => page.waitForFunction(selector => !document.querySelector(selector), {timeout: 20000}, at(name));
const tap = async (page, name) => {
  await reachable(page, name);
  try {
    await page.tap(at(name));
  } catch (e) {
    await shot(page, `failed-tap-${name}.png`);
    throw e;
  }
};
const textOf = (page, name) => page.$eval(at(name), el => el.textContent);
const waitText = (page, name, pattern) => page.waitForFunction(
  (selector, source) => {
    const el = document.querySelector(selector);
    return el && new RegExp(source).test(el.textContent);
  }, {timeout: 20000}, at(name), pattern.source);
// A press of the browser's back (the gesture on a phone), once the app has heard it.
const back = async page => {
  const before = await page.evaluate(() => qztStats.backs);
  await page.evaluate(() => history.back());
  await page.waitForFunction(n => qztStats.backs > n, {timeout: 10000}, before);
};
// The store's sheet open and risen to its place.
const sheetRisen = async page => {
  await page.waitForSelector('#sheet[open]');
  await page.$eval('#sheet', el => Promise.all(el.getAnimations().map(a => a.finished)));
};
const sheetBuy = async page => {
  await sheetRisen(page);
  await page.tap('#sheet-buy');
  await page.waitForFunction(() => !document.querySelector('#sheet').open);
  // The app's own word on the payment, over the shop until it goes by itself.
  await reachable(page, 'Success');
};

// qzt-partners serving the app, a browser on a fresh profile and a phone's page on the app at
// `query` (e.g. '?fps=30'). Resolves to {server, browser, page, close}.
async function openPhone(query = '') {
  const server = await partners();
  const {browser} = await launch();
  const page = await browser.newPage();
  await page.emulate(phone);
  page.on('pageerror', e => { throw e; });
  await page.goto(`${server.origin}/${query}`);
  return {server, browser, page, close: async () => { await browser.close(); await server.stop(); }};
}

// The first run's welcome, rules and profile, through to the main menu.
async function throughFirstRun(page, {wallet = 'QZT1wallet', tag = '77'} = {}) {
  await tap(page, 'WelcomeSkipButton');
  await tap(page, 'd2');
  await tap(page, 'AcceptCheckButton');
  await tap(page, 'AcceptButton');
  for (const [name, text] of [['fullnameid', 'Ada Byron'], ['googleid', 'ada@example.org'], ['walletid', wallet],
                              ['tagid', tag]]) {
    await tap(page, name);
    await page.keyboard.type(text);
  }
  await page.waitForFunction(t => new RegExp(`tagid: "${t}"`).test(qztDump()), {}, tag);
  await tap(page, 'ProfileOKButton');
  await reachable(page, 'MenuShopButton');
}

module.exports = {phone, shots, at, shot, reachable, gone, tap, textOf, waitText, back, sheetRisen, sheetBuy, openPhone,
                  throughFirstRun};
