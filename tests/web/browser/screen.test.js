// The screen as a phone turns and as a keyboard walks it: a turn to landscape and back lays the
// screen out again over the whole of it and keeps every element (an entry its text, caret and
// focus); Tab walks the visible controls in reading order and skips what a dialog covers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {phone: profile, at, shot, reachable, tap, back, openPhone, throughFirstRun} = require('./phone_kit.js');

let phone;
test.before(async () => { phone = await openPhone(); });
test.after(async () => { await phone?.close(); });

// The screen's extent and what lies outside it, once the app has laid itself out at w x h.
const laidOut = async (page, w, h) => {
  await page.waitForFunction((w, h) => {
    const stage = document.getElementById('screen');
    const top = [...stage.children].filter(el => el.checkVisibility());
    return stage.clientWidth === w && stage.clientHeight === h && top.length > 0 &&
           top.every(el => el.offsetWidth === w);
  }, {timeout: 20000}, w, h);
  return page.evaluate(() => {
    const stage = document.getElementById('screen').getBoundingClientRect();
    const outside = [...document.querySelectorAll('#screen button, #screen input')]
                      .filter(el => el.checkVisibility())
                      .filter(el => {
                        const r = el.getBoundingClientRect();
                        return r.left < stage.left - 0.5 || r.right > stage.right + 0.5;
                      }).map(el => el.dataset.name);
    return {stage: [stage.left, stage.top, stage.width, stage.height], outside};
  });
};
const turn = (page, width, height) => page.setViewport({...profile.viewport, width, height, isLandscape: width > height});

test('a turn to landscape and back fills the screen each time and keeps the entry as it was', async () => {
  const {page} = phone;
  await tap(page, 'WelcomeSkipButton');
  await tap(page, 'd2');
  await tap(page, 'AcceptCheckButton');
  await tap(page, 'AcceptButton');
  await tap(page, 'fullnameid');
  await page.keyboard.type('Ada Byron');
  await page.waitForFunction(() => /fullnameid: "Ada Byron"/.test(qztDump()));
  // A mark on the element: one made anew would not carry it.
  await page.$eval(at('fullnameid'), el => { el.qztKept = true; el.setSelectionRange(3, 3); });

  for (const [w, h, file] of [[844, 390, 'profile_landscape.png'], [390, 844, 'profile_portrait.png']]) {
    await turn(page, w, h);
    const layout = await laidOut(page, w, h);
    assert.deepEqual(layout, {stage: [0, 0, w, h], outside: []}, `at ${w} x ${h}`);
    const entry = await page.$eval(at('fullnameid'), el => ({kept: el.qztKept === true, value: el.value,
                                                             focused: document.activeElement === el,
                                                             caret: el.selectionStart}));
    assert.deepEqual(entry, {kept: true, value: 'Ada Byron', focused: true, caret: 3}, `at ${w} x ${h}`);
    assert.match(await page.evaluate(() => qztDump()), /fullnameid: "Ada Byron"/);
    await shot(page, file);
  }
});

// The controls a keyboard can reach, in reading order: shown, not inert, top to bottom and left to
// right within a row; what a panel scrolls is read where the panel stands, in its own order.
const readingOrder = page => page.evaluate(() => {
  const controls = [...document.querySelectorAll('#screen button, #screen input, #screen article')]
                     .filter(el => el.checkVisibility() && !el.closest('[inert]'))
                     .map(el => ({name: el.dataset.name, r: el.getBoundingClientRect(),
                                  panel: el.parentElement.closest('.scrolls')}));
  const before = (a, b) => (a.bottom <= b.top ? -1 : b.bottom <= a.top ? 1 : a.left - b.left);
  controls.sort((a, b) => a.panel === b.panel ? before(a.r, b.r)
                                              : before(a.panel ? a.panel.getBoundingClientRect() : a.r,
                                                       b.panel ? b.panel.getBoundingClientRect() : b.r));
  return controls.map(c => c.name);
});
// Where Tab takes the focus, `count` times from the control named `from`.
const tabWalk = async (page, from, count) => {
  await page.$eval(at(from), el => el.focus());
  const names = [from];
  for (let i = 1; i < count; ++i) {
    await page.keyboard.press('Tab');
    names.push(await page.evaluate(() => document.activeElement.closest('[inert]') ? 'INERT'
                                                                                   : document.activeElement.dataset.name));
  }
  return names;
};

test('Tab walks the visible controls in reading order and skips what a dialog covers', async () => {
  const {page} = phone;
  for (const [name, text] of [['googleid', 'ada@example.org'], ['walletid', 'QZT1wallet'], ['tagid', '77']]) {
    await tap(page, name);
    await page.keyboard.type(text);
  }
  // The profile: its entries from the top, then its button.
  const profileOrder = await readingOrder(page);
  assert.ok(profileOrder.indexOf('fullnameid') < profileOrder.indexOf('tagid') &&
            profileOrder.indexOf('tagid') < profileOrder.indexOf('ProfileOKButton'), profileOrder.join(' '));
  assert.deepEqual(await tabWalk(page, profileOrder[0], profileOrder.length), profileOrder);
  await tap(page, 'ProfileOKButton');
  await reachable(page, 'MenuShopButton');

  const menuOrder = await readingOrder(page);
  assert.ok(menuOrder.includes('MenuShopButton'), menuOrder.join(' '));
  assert.deepEqual(await tabWalk(page, menuOrder[0], menuOrder.length), menuOrder);

  // A double back opens the quit dialog: Tab stays on its buttons, never on the menu under it.
  await back(page);
  await back(page);
  await reachable(page, 'QuitOKButton');
  const dialogOrder = await readingOrder(page);
  assert.deepEqual([...dialogOrder].sort(), ['QuitCancelButton', 'QuitOKButton']);
  const walked = await tabWalk(page, dialogOrder[0], dialogOrder.length + menuOrder.length);
  assert.deepEqual(walked.slice(0, dialogOrder.length), dialogOrder);
  assert.deepEqual(walked.filter(name => name !== undefined && !dialogOrder.includes(name)), [], walked.join(' '));
  await shot(page, 'quit_keyboard.png');
  await tap(page, 'QuitCancelButton');
});
