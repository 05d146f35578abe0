// The page is the same app as the desktop's window: Escape is the back key (in an entry it only
// ends the edit), the bottom bar draws the desktop's icons, a purchase button is named by its
// parts read as a phrase, the About links open the documents where the page's own content
// server is (in a new tab, or a notice says the browser opened none), and after Quit the page says that the app has
// ended and opens it again, anew from the store, rather than leaving the quit dialog with a Cancel that no longer
// answers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {launch, partners} = require('./harness.js');
const {phone: phoneProfile, at, shot, reachable, gone, tap, openPhone, throughFirstRun} = require('./phone_kit.js');

let phone, page;
test.before(async () => {
  phone = await openPhone();
  page = phone.page;
  await throughFirstRun(page);
});
test.after(async () => phone?.close());

// A press of Escape, once the page has passed it on and a frame of the app has run with it (two
// presses before one frame would be one press of the app's back key).
const escape = async () => {
  const [backs, frames] = await page.evaluate(() => [qztStats.backs, qztStats.frames]);
  await page.keyboard.press('Escape');
  await page.waitForFunction((n, f) => qztStats.backs > n && qztStats.frames > f + 1, {timeout: 10000}, backs, frames);
};

test('the bottom bar has the desktop\'s icons over its labels', async () => {
  for (const name of ['MenuHomeButton', 'MenuShopButton', 'MenuWithdrawalButton']) {
    const tab = await page.$eval(at(name), el => ({
                                             paths: el.querySelectorAll('svg.icon[aria-hidden="true"] path').length,
                                             label: el.textContent,
                                             drawn: (() => {
                                               const r = el.querySelector('svg').getBoundingClientRect();
                                               return [r.width, r.height];
                                             })(),
                                           }));
    assert.ok(tab.paths >= 2, `${name} draws its icon`);
    assert.deepEqual(tab.drawn, [22, 22], name);
    assert.ok(tab.label.length > 0, `${name} keeps its label, which names it`);
  }
  await shot(page, 'bottom-bar-icons.png');
});

test('a purchase button is named by its parts as a phrase', async () => {
  await tap(page, 'MenuShopButton');
  await reachable(page, 'ShopRentR1');
  const r1 = await page.$eval(
      at('ShopRentR1'),
      el => ({
        name: el.getAttribute('aria-label'),
        parts: [...el.querySelectorAll('b, small, .price')].filter(p => !p.hidden).map(p => p.textContent),
      }));
  assert.ok(r1.parts.length >= 2, JSON.stringify(r1));
  assert.equal(r1.name, r1.parts.join(', '));
  assert.match(r1.name, /^Miner R1, .+, \$\d/);
});

test('Escape is the back key: it ends an edit first, then closes the shop', async () => {
  await escape();
  await gone(page, 'ShopRentR1');
  await tap(page, 'MenuWithdrawalButton');
  await tap(page, 'amount');
  await page.keyboard.type('12');
  await escape();
  assert.notEqual(await page.evaluate(() => document.activeElement.dataset.name), 'amount');
  assert.equal(await page.$eval(at('amount'), el => el.value), '12', 'the edit ended, what was typed kept');
  await reachable(page, 'WithdrawConfirm');  // still on the withdrawal
  await tap(page, 'MenuHomeButton');
});

test('the About links open the documents of the server the page came from, in a new tab', async () => {
  await tap(page, 'HomeAboutButton');
  const opened = phone.browser.waitForTarget(t => t.url().endsWith('/vantorminer/terms/terms.txt'), {timeout: 20000});
  await tap(page, 'AboutSection3Link');
  const tab = await (await opened).page();
  assert.equal(new URL(tab.url()).origin, phone.server.origin, 'the running partner server, not the default address');
  assert.match(await tab.evaluate(() => document.body.textContent), /\S/);
  assert.equal(await tab.evaluate(() => window.opener), null);
  await tab.close();
  await page.bringToFront();

  // A browser that opens no tab: the page says so.
  await page.evaluate(() => {
    window.open = () => null;
  });
  await tap(page, 'AboutSection2Link');
  await page.waitForFunction(
      () => /did not open a new tab for .*privacy\.txt/.test(document.querySelector('#notice').textContent));
  assert.equal(await page.$eval('#notice', el => el.hidden), false);
  await page.evaluate(() => {
    document.querySelector('#notice').hidden = true;
  });
  await tap(page, 'AboutClose');
});

test('after Quit the page says the app has ended and opens it again from the store', async () => {
  // The menu's Quit rather than a double back: two presses count as one only within a second of
  // the app's time, which a loaded machine may not give two key presses.
  await tap(page, 'HomeQuitButton');
  await tap(page, 'QuitOKButton');
  await page.waitForSelector('#ended');
  const ended = await page.evaluate(() => ({
                                      text: document.querySelector('#ended p').textContent,
                                      button: document.activeElement.textContent,
                                      leftOver: document.querySelectorAll('#screen [data-name]').length,
                                    }));
  assert.deepEqual(ended, {text: 'The app has ended.', button: 'Open again', leftOver: 0});
  await shot(page, 'ended.png');
  await page.evaluate(() => {
    window.qztReloading = true;
  });
  await page.click('#ended button');
  await page.waitForFunction(() => !window.qztReloading && window.qztStats?.frames > 0, {timeout: 20000});
  // A start from the store: past the first run, straight to the main screen.
  await reachable(page, 'MenuShopButton');
  assert.equal(await page.$(at('WelcomeSkipButton')), null);
});

test('a document of megabytes is shown whole, in pieces the browser lays out as they come into view', async () => {
  // The content server's documents, the supply one 3 MiB of words in long paragraphs.
  const content = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-long-'));
  fs.cpSync(path.join(__dirname, '../../../assets/content'), content, {recursive: true});
  const words = 'rented by the second, ';
  const paragraph = words.repeat(Math.ceil(200000 / words.length)) + '\n';
  const body = 'A long document: ' + paragraph.repeat(16);
  fs.writeFileSync(path.join(content, 'vantorminer/supply.txt'), body);
  const server = await partners(['--content', content]);
  const {browser} = await launch();
  try {
    const long = await browser.newPage();
    await long.emulate(phoneProfile);
    long.on('pageerror', e => {
      throw e;
    });
    await long.goto(`${server.origin}/`);
    await throughFirstRun(long);
    // The body comes a part at a time: shown once the page holds as much as was sent.
    await long.waitForFunction(
        length => [...document.querySelectorAll('article')].some(
            a => a.textContent.startsWith('A long') && a.lastElementChild.textContent.length >= length),
        {timeout: 20000}, body.length);
    const shown = await long.evaluate(() => {
      const article = [...document.querySelectorAll('article')].find(a => a.textContent.startsWith('A long'));
      const pieces = [...article.querySelectorAll('div.piece')];
      return {
        text: article.lastElementChild.textContent,
        pieces: pieces.length,
        skipped: pieces.every(p => getComputedStyle(p).contentVisibility === 'auto'),
        wordsWhole: pieces.every(p => /(^|[ \n])$/.test(p.textContent))
      };
    });
    assert.equal(shown.text, body, 'every byte, in order');
    assert.ok(shown.pieces > 100, `${shown.pieces} pieces`);
    assert.ok(shown.skipped && shown.wordsWhole, JSON.stringify({...shown, text: undefined}));
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(content, {recursive: true, force: true});
  }
});
