// The frame loop as a phone app's: no frames while the page is hidden (another tab in front, as
// an app sent to the background), and on its return one frame at the present time, then frames
// at the frame rate again, with no burst making up for the ones it missed.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {reachable, openPhone} = require('./phone_kit.js');

const fps = 30;
const period = 1000 / fps;

let phone;
test.before(async () => { phone = await openPhone(`?fps=${fps}`); });
test.after(async () => { await phone?.close(); });

// Samples the runtime's frame count and frame time at every animation frame from now on.
const sampleFrames = page => page.evaluate(() => {
  window.qztSamples = [];
  const sample = time => {
    qztSamples.push({time, frames: qztApp._qzt_web_frames_run(), at: qztApp._qzt_web_frame_time()});
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
});
const hiddenNow = page => page.waitForFunction(() => document.hidden, {timeout: 20000});

test('hidden: no frames; shown again: one frame at the present time, then the frame rate', async () => {
  const {browser, page} = phone;
  await reachable(page, 'WelcomeSkipButton');
  await page.waitForFunction(() => qztApp._qzt_web_frames_run() > 5);
  await sampleFrames(page);
  await page.waitForFunction(() => qztSamples.length > 10);

  const other = await browser.newPage();
  await other.bringToFront();
  await hiddenNow(page);
  const hidden = await page.evaluate(() => ({frames: qztApp._qzt_web_frames_run(), at: qztApp._qzt_web_frame_time()}));
  // However long it stays hidden, nothing runs: wait a while on a timer, which a hidden page keeps.
  const after = await page.evaluate(() => new Promise(done => setTimeout(() => done({
    frames: qztApp._qzt_web_frames_run(), samples: qztSamples.length}), 400)));
  assert.equal(after.frames, hidden.frames, 'frames ran while the page was hidden');

  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden);
  await page.waitForFunction(n => qztApp._qzt_web_frames_run() > n + 10, {timeout: 20000}, hidden.frames);
  const samples = await page.evaluate(() => qztSamples);
  await other.close();

  // Never more than one of the runtime's frames in one animation frame: no burst, before or after.
  for (let i = 1; i < samples.length; ++i)
    assert.ok(samples[i].frames - samples[i - 1].frames <= 1, `a burst of ${samples[i].frames - samples[i - 1].frames} frames`);
  const resumed = samples.findIndex(s => s.frames > hidden.frames);
  assert.ok(resumed > after.samples - 1, 'the first frame after the return came while hidden');
  // The first frame back runs at the present: at the time of an animation frame after the return
  // (the samples' times are those of the animation frames they ran in), past the whole time
  // hidden, not one period after where the frames stopped. All are the page's own frame times.
  const first = samples[resumed];
  assert.equal(first.frames, hidden.frames + 1);
  const ranIn = samples.findIndex(s => Math.abs(s.time - first.at) < 0.01);
  assert.ok(ranIn >= after.samples, `resumed at ${first.at}, the time of no animation frame after the return`);
  assert.ok(first.at - hidden.at > 10 * period,
            `the first frame back, at ${first.at}, follows the last one before hiding (${hidden.at}) too closely`);
  // From there, frames at the frame rate: one in each period of the grid they keep, so a span
  // holds at most one a period and one at each end.
  const last = samples[samples.length - 1];
  const allowed = Math.floor((last.at - first.at) / period) + 2;
  assert.ok(last.frames - first.frames + 1 <= allowed, `${last.frames - first.frames + 1} frames in ${last.at - first.at} ms`);
});
