// The browser store (IndexedDB) of the web build in a real browser: values round trip by their
// bits, a reload keeps exactly the last save, and a tab closed or crashed in the middle of saves
// leaves the last completed save or the one in flight, never a mix of two.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {launch, serve} = require('./harness.js');

let browser;
let site;

test.before(async () => {
  ({browser} = await launch());
  site = await serve(process.env.QZT_WEB_TEST_DIR);
});
test.after(async () => {
  await browser?.close();
  await site?.close();
});

async function openProbe(on = browser) {
  const page = await on.newPage();
  await page.goto(`${site.origin}/store_probe.html`);
  const ready = await page.evaluate(() => window.probeReady);
  assert.equal(ready.refused, false, ready.message);
  return page;
}

const bytes = s => Array.from(Buffer.from(s, 'utf8'));

// Floats by their bits: quiet and signalling NaNs with payloads, both zeros, the infinities, the
// smallest subnormal, the largest float and a rate of the app's tier table.
const floats = {nan: 0x7FC00000, snan: 0x7FA00001, nanNeg: 0xFFC12345, negZero: 0x80000000, zero: 0,
                inf: 0x7F800000, negInf: 0xFF800000, tiny: 0x00000001, max: 0x7F7FFFFF, rate: 0x3F8CCCCD};
const ints = {min: -2147483648, max: 2147483647, minusOne: -1, zero: 0};
const texts = {empty: [], unicode: bytes('Grüße, € and 😀'), nul: [0x61, 0, 0x62], notUtf8: [0xFF, 0xFE, 0xC0, 0x80],
               long: bytes('QZT '.repeat(1 << 18))};  // 1 MiB

test('values round trip through a reload by their bits', async () => {
  let page = await openProbe();
  await page.evaluate(async (floats, ints, texts) => {
    for (const [k, bits] of Object.entries(floats)) probe.setFloatBits('f.' + k, bits);
    for (const [k, v] of Object.entries(ints)) probe.setInt('i.' + k, v);
    for (const [k, b] of Object.entries(texts)) probe.setText('s.' + k, new Uint8Array(b));
    const outcome = await probe.save();
    if (outcome.failed) throw new Error(outcome.error);
  }, floats, ints, texts);
  await page.close();

  page = await openProbe();
  const read = await page.evaluate((floats, ints, texts) => ({
    floats: Object.fromEntries(Object.keys(floats).map(k => [k, probe.get('f.' + k)])),
    ints: Object.fromEntries(Object.keys(ints).map(k => [k, probe.get('i.' + k)])),
    texts: Object.fromEntries(Object.keys(texts).map(k => [k, probe.get('s.' + k)])),
  }), floats, ints, texts);
  for (const [k, bits] of Object.entries(floats)) assert.deepEqual(read.floats[k], {kind: 1, number: bits}, k);
  for (const [k, v] of Object.entries(ints)) assert.deepEqual(read.ints[k], {kind: 0, number: v >>> 0}, k);
  for (const [k, b] of Object.entries(texts)) assert.deepEqual(read.texts[k], {kind: 2, text: b}, k);
  await page.close();
});

test('a reload keeps exactly the last save, not what was set after it', async () => {
  let page = await openProbe();
  await page.evaluate(async () => {
    probe.setInt('last.a', 1);
    probe.setInt('last.b', 1);
    await probe.save();
    probe.setInt('last.a', 2);  // only a changes: b stays as the first save left it
    await probe.save();
    probe.setInt('last.a', 3);
    probe.setInt('last.c', 3);  // set, never saved
  });
  await page.close();
  page = await openProbe();
  assert.deepEqual(await page.evaluate(() => [probe.get('last.a'), probe.get('last.b'), probe.get('last.c')]),
                   [{kind: 0, number: 2}, {kind: 0, number: 1}, null]);
  await page.close();
});

// Each save writes generation g into every key; the tab is closed, or the whole browser killed,
// while saves run. What the next page loads is one generation, at least the last one
// acknowledged before the end.
test('a tab closed or a browser killed during saves leaves the last save or the one in flight', async () => {
  const keys = ['g.a', 'g.b', 'g.c', 'g.text'];
  let {browser: current, profile} = await launch();
  let previous = 0;
  try {
    for (let round = 0; round < 20; ++round) {
      const page = await openProbe(current);
      await page.evaluate((keys, start) => {
        window.generation = start;
        const step = () => {
          const g = ++window.generation;
          for (const k of keys.slice(0, 3)) probe.setInt(k, g);
          probe.setText(keys[3], new Uint8Array(4096 + g).fill(g & 0xFF));
          probe.save().then(step);
        };
        step();
        step();  // two saves in flight at a time
      }, keys, previous);
      // Let a varying number of saves complete, then end with saves in flight.
      await page.waitForFunction(n => window.acknowledged >= n, {polling: 'raf'}, 2 + (round * 7) % 11);
      const acknowledged = await page.evaluate(() => window.acknowledged);
      if (round % 2 === 0) {
        await page.close();
      } else {
        current.process().kill('SIGKILL');  // IndexedDB lives in the browser's own process
        await new Promise(resolve => current.process().exitCode !== null ? resolve() : current.process().once('exit', resolve));
        current.disconnect();
        ({browser: current} = await launch(profile));
      }
      const next = await openProbe(current);
      const loaded = await next.evaluate(keys => keys.map(k => probe.get(k)), keys);
      await next.close();
      const g = loaded[0].number;
      for (const v of loaded.slice(0, 3)) assert.deepEqual(v, {kind: 0, number: g}, `round ${round}: a mix of saves`);
      assert.equal(loaded[3].text.length, 4096 + g, `round ${round}: the text of another save`);
      assert.ok(loaded[3].text.every(b => b === (g & 0xFF)), `round ${round}: the text of another save`);
      assert.ok(g >= previous + acknowledged, `round ${round}: generation ${g} older than an acknowledged save`);
      previous = g;
    }
  } finally {
    await current.close().catch(() => {});
  }
});
