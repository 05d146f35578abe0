// What a person must be able to read and use on the screen as it stands, checked in the page:
// every text line inside the boxes that clip it (or within reach of the panel that scrolls it),
// no line ended by an ellipsis, none covered by another element, every text and control
// brought on screen by scrolling its panels, a control's centre reaching the control, every
// control at least 44 x 44 CSS pixels, no text under 12 px and no page wider than the screen.
// `auditScreen` runs in the page (page.evaluate) and returns the problems, one text each.
'use strict';

function auditScreen() {
  const problems = [];
  const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
  const slack = 1;  // sub-pixel rounding of boxes and glyphs
  const sheet = document.getElementById('sheet');
  // A modal sheet leaves only itself in reach; otherwise the screen without what the app made
  // inert (panels stacked under others, the screen under a dialog).
  const root = sheet && sheet.open ? sheet : document.getElementById('screen');
  const usable = el => el.checkVisibility({visibilityProperty: true, opacityProperty: true}) && !el.closest('[inert]');
  const nameOf = el => {
    const named = el.closest('[data-name]');
    const id = (named && named.dataset.name) || el.id || el.tagName.toLowerCase();
    return id;
  };
  const quote = text => JSON.stringify(text.length > 40 ? text.slice(0, 40) + '...' : text);
  const style = el => getComputedStyle(el);
  const scrolls = s => /(auto|scroll)/.test(s.overflowY) || /(auto|scroll)/.test(s.overflowX);
  const clips = s => s.overflowX !== 'visible' || s.overflowY !== 'visible';
  // The ticker runs through its strip by design: its text is meant to enter and leave it.
  const marquee = el => !!el.closest('.ticker');

  if (document.scrollingElement.scrollWidth > vw + slack)
    problems.push(`the page is ${document.scrollingElement.scrollWidth} px wide in a ${vw} px screen`);

  // Brings `el` into view through every panel that a person can scroll (a box that only hides
  // its overflow can be scrolled by a script, not by a finger); true when it then lies on screen.
  const bringOnScreen = el => {
    for (let a = el.parentElement; a && a !== document.documentElement; a = a.parentElement) {
      if (!scrolls(style(a))) continue;
      const box = a.getBoundingClientRect(), r = el.getBoundingClientRect();
      if (r.bottom > box.bottom) a.scrollTop += Math.min(r.bottom - box.bottom, r.top - box.top);
      if (r.top < box.top) a.scrollTop -= box.top - r.top;
      if (r.right > box.right) a.scrollLeft += Math.min(r.right - box.right, r.left - box.left);
      if (r.left < box.left) a.scrollLeft -= box.left - r.left;
    }
    const r = el.getBoundingClientRect();
    return r.left >= -slack && r.top >= -slack && r.right <= vw + slack && r.bottom <= vh + slack;
  };
  // A line is clipped when it leaves a box that clips it; a panel that scrolls clips at the end
  // of what it scrolls, and what it scrolls can be brought into its box. Returns the box that
  // clips it, or where the line can at best be brought (to be on screen).
  const lineFate = (el, rect) => {
    let r = {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom};
    const outside = (q, b) =>
        q.left < b.left - slack || q.right > b.right + slack || q.top < b.top - slack || q.bottom > b.bottom + slack;
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      const s = style(a);
      if (!clips(s)) continue;
      const box = a.getBoundingClientRect();
      if (scrolls(s)) {
        const left = box.left + a.clientLeft - a.scrollLeft, top = box.top + a.clientTop - a.scrollTop;
        const extent = {
          left,
          top,
          right: left + Math.max(a.scrollWidth, a.clientWidth),
          bottom: top + Math.max(a.scrollHeight, a.clientHeight)
        };
        if (outside(r, extent)) return {clipped: a, line: r, box: extent};
        // Scrolled to it, the line lies in the panel's box (its start, if it is the taller).
        const h = r.bottom - r.top, w = r.right - r.left;
        const top2 = Math.max(box.top, Math.min(r.top, box.bottom - h));
        const left2 = Math.max(box.left, Math.min(r.left, box.right - w));
        r = {left: left2, top: top2, right: left2 + w, bottom: top2 + h};
      } else if (outside(r, box)) {
        return {clipped: a, line: r, box};
      }
    }
    return {reach: r, onScreen: !outside(r, {left: 0, top: 0, right: vw, bottom: vh})};
  };
  // Whether a point is seen now: on screen and inside every box that clips `el`.
  const seen = (el, x, y) => {
    if (x < 0 || y < 0 || x >= vw || y >= vh) return false;
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      if (!clips(style(a))) continue;
      const b = a.getBoundingClientRect();
      if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
    }
    return true;
  };
  const reaches = (el, x, y) => {
    const hit = document.elementFromPoint(x, y);
    return hit && (hit === el || el.contains(hit) || hit.contains(el));
  };

  // Texts.
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent;
    if (!text.trim()) continue;
    const el = node.parentElement;
    if (!usable(el)) continue;
    const s = style(el);
    const name = `${nameOf(el)} ${quote(text.trim())}`;
    if (parseFloat(s.fontSize) < 12 - 0.01) problems.push(`${name}: text of ${s.fontSize}`);
    if (marquee(el)) continue;
    for (let a = el; a && a !== root.parentElement; a = a.parentElement)
      if (style(a).textOverflow === 'ellipsis' && a.scrollWidth > a.clientWidth + slack) {
        problems.push(`${name}: ended by an ellipsis`);
        break;
      }
    bringOnScreen(el);
    // The words' boxes: a space kept at the end of a line hangs past it unseen.
    const lines = [];
    for (const word of text.matchAll(/\S+/g)) {
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      for (const r of range.getClientRects())
        if (r.width > 0 && r.height > 0) lines.push(r);
    }
    let clipped = null, covered = null, away = false;
    for (const line of lines) {
      const fate = lineFate(el, line);
      if (!clipped && fate.clipped) clipped = fate;
      away = away || (!fate.clipped && !fate.onScreen);
      const cx = line.left + line.width / 2, cy = line.top + line.height / 2;
      if (!covered && seen(el, cx, cy) && !reaches(el, cx, cy)) covered = document.elementFromPoint(cx, cy);
    }
    if (away) problems.push(`${name}: cannot be brought on screen`);
    if (clipped) {
      const span = b => `${Math.round(b.left)},${Math.round(b.top)}-${Math.round(b.right)},${Math.round(b.bottom)}`;
      problems.push(
          `${name}: clipped by ${nameOf(clipped.clipped)} (a line at ${span(clipped.line)} in ${span(clipped.box)})`);
    }
    if (covered) problems.push(`${name}: covered by ${nameOf(covered)}`);
  }

  // Controls.
  for (const el of root.querySelectorAll('button, input, article, a[href]')) {
    if (!usable(el)) continue;
    const name = nameOf(el);
    const r0 = el.getBoundingClientRect();
    if (r0.width < 44 - 0.01 || r0.height < 44 - 0.01)
      problems.push(`${name}: a control of ${Math.round(r0.width)} x ${Math.round(r0.height)}`);
    bringOnScreen(el);
    // What of it is seen: on screen and inside every box that clips it.
    let v = {left: 0, top: 0, right: vw, bottom: vh};
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      if (a !== el && !clips(style(a))) continue;
      const b = a.getBoundingClientRect();
      v = {
        left: Math.max(v.left, b.left),
        top: Math.max(v.top, b.top),
        right: Math.min(v.right, b.right),
        bottom: Math.min(v.bottom, b.bottom)
      };
    }
    const r = el.getBoundingClientRect();
    if (v.right - v.left < Math.min(r.width, 44) - slack || v.bottom - v.top < Math.min(r.height, 44) - slack) {
      problems.push(`${name}: control cannot be brought on screen`);
      continue;
    }
    const cx = (v.left + v.right) / 2, cy = (v.top + v.bottom) / 2;
    if (!reaches(el, cx, cy)) {
      const hit = document.elementFromPoint(cx, cy);
      problems.push(`${name}: its centre is covered by ${hit ? nameOf(hit) : 'nothing'}`);
    }
  }
  return [...new Set(problems)];
}

module.exports = {auditScreen};
