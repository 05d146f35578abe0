// The ticker's motion is the compositor's between the app's frames, on one condition: at every
// frame of the app the text is shown where the ticker component has it, within half a CSS pixel,
// across its resets to the start too. What is shown is the element's place with its running
// animation as the page's clock has it in that animation frame; where the component has it is
// its place from the layout of the scene after that frame.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {openPhone, throughFirstRun} = require('./phone_kit.js');

let phone;
test.before(async () => { phone = await openPhone(); });
test.after(async () => { await phone?.close(); });

// Samples every app frame from now on: the place shown and the component's, the animation's
// identity (to count its restarts) and whether one was running.
const sample = page => page.evaluate(() => {
  window.qztTickerSamples = [];
  const animations = [];
  window.qztFrameHook = () => {
    const app = qztApp;
    for (let i = 0; i < app._qzt_web_tickers(); ++i) {
      const el = document.querySelector(`.ticker[data-object="${app._qzt_web_ticker_object(i)}"]`);
      const running = el.getAnimations().find(a => a.playState === 'running');
      if (running && !animations.includes(running)) animations.push(running);
      qztTickerSamples.push({shown: el.getBoundingClientRect().left, held: app._qzt_web_ticker_x(i),
                             animation: running ? animations.indexOf(running) : -1});
    }
  };
});
const frames = (page, n) => page.waitForFunction(k => qztTickerSamples.length >= k, {timeout: 30000}, n);
const samples = page => page.evaluate(() => qztTickerSamples);
const tickerX = page => page.evaluate(() => qztApp._qzt_web_ticker_x(0));

function assertShownAsHeld(list) {
  for (const [i, s] of list.entries())
    assert.ok(Math.abs(s.shown - s.held) <= 0.5, `frame ${i}: shown at ${s.shown}, the component has ${s.held}`);
}
const resets = list => list.filter((s, i) => i > 0 && s.held > list[i - 1].held).length;

test('the ticker is shown where the component has it at every frame, resets included', async () => {
  const {page} = phone;
  await throughFirstRun(page);
  assert.equal(await page.evaluate(() => qztApp._qzt_web_tickers()), 1);
  await sample(page);
  await frames(page, 60);
  const moving = await samples(page);
  assertShownAsHeld(moving);
  assert.ok(moving[moving.length - 1].held < moving[0].held - 10, 'the ticker moved');
  // The compositor moves it: one animation runs across the frames, not a new place each frame.
  const running = moving.slice(3);
  assert.ok(running.every(s => s.animation >= 0), 'a frame without a running animation');
  assert.ok(new Set(running.map(s => s.animation)).size <= 2, 'the animation restarted while the text moved steadily');

  // Run ahead in app time to two resets, to learn the cycle, then to just before the next.
  let seconds = 0, last = await tickerX(page);
  const untilReset = async () => {
    for (let n = 0; n < 600; ++n) {
      await page.evaluate(() => qztAdvance(1000));
      ++seconds;
      const x = await tickerX(page);
      const reset = x > last;
      last = x;
      if (reset) return;
    }
    assert.fail('the ticker never went back to its start');
  };
  await untilReset();
  const first = seconds;
  await untilReset();
  const cycle = seconds - first;
  await page.evaluate(ms => qztAdvance(ms), (cycle - 3) * 1000);
  const before = (await samples(page)).length;
  await page.waitForFunction(n => {
    const list = qztTickerSamples.slice(n);
    return list.some((s, i) => i > 0 && s.held > list[i - 1].held) && list.length > 60;
  }, {timeout: 30000}, before);
  const around = (await samples(page)).slice(before);
  assert.ok(resets(around) >= 1);
  assertShownAsHeld(around);
});
