// The ticker's motion between the app's frames, handed to the browser's compositor: a linear
// animation of the element's transform that, at each of the app's frames, shows the text exactly
// where the ticker component has it. The page's main thread then does nothing for the ticker
// while the text moves at a steady speed, and the motion is as smooth as the display even at a
// low frame rate.
//
// After every frame the page gives each ticker's place (`sync`). While the running animation
// shows that place at that frame's time, nothing changes; otherwise (the first frames, a reset
// to the start, a page that was hidden, a changed speed) the animation starts again from there.
// Its speed is the one two steps in a row agree on, so a reset keeps the speed it had.
'use strict';

class QztTickerMotion {
  constructor(el) {
    this.el = el;
    this.animation = null;
    this.x = 0;  // the translation shown at time `t`, moving at `v` pixels a millisecond to the left
    this.y = 0;
    this.t = 0;
    this.v = 0;
    this.last = null;  // the last place given: {x, y, t}
    this.step = NaN;   // the speed over the last step
    this.restarts = 0;
  }

  // Where the motion shows the text at `t` (the animation frame's time, which is the animation
  // timeline's time in that frame).
  shownAt(t) { return this.x - this.v * (t - this.t); }

  // The text is at translation (x, y) in the frame at time `t`.
  sync(x, y, t) {
    let step = NaN;
    if (this.last && t > this.last.t && y === this.last.y) step = (this.last.x - x) / (t - this.last.t);
    const steady = Math.abs(step - this.step) <= 1e-3 * Math.abs(step) + 1e-9;
    this.step = step;
    this.last = {x, y, t};
    if (y === this.y && Math.abs(this.shownAt(t) - x) <= 0.05) return;
    this.start(x, y, t, steady ? step : this.v);
  }

  start(x, y, t, v) {
    ++this.restarts;
    Object.assign(this, {x, y, t, v});
    if (this.animation) this.animation.cancel();
    this.animation = null;
    const at = dx => `translate(${dx}px, ${y}px)`;
    this.el.style.transform = at(x);
    if (v === 0) return;
    // Long enough never to end on its own before a reset or the next start.
    const duration = 600000;
    this.animation = this.el.animate([{transform: at(x)}, {transform: at(x - v * duration)}],
                                     {duration, easing: 'linear', fill: 'forwards'});
    this.animation.startTime = t;
  }

  stop() {
    if (this.animation) this.animation.cancel();
    this.animation = null;
  }
}
