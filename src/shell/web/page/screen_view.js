// Draws the app's screen as elements from the views that shell/web/page_view.cpp gives: every
// placed object at the box the shared layout pass gave it, nested in its nearest placed
// ancestor, so a screen reader meets the screen in reading order. Buttons are buttons named by
// their text, entries are inputs, panels that carry a heading are regions named by it, and a
// dialog is a modal dialog that takes the focus and makes the rest inert while it is open.
// Elements are kept by object across views, so an entry keeps its keyboard and caret.
'use strict';

class QztScreenView {
  static piece = 4096;  // UTF-16 units of a long body's piece
  // `stage` holds the screen; `act` gets {tap: name} and {type: [name, text]} from the person.
  // `bodyOf(object)` gives the bytes of a long document's body that a view names by length.
  constructor(stage, font, act, bodyOf) {
    this.stage = stage;
    this.font = font;
    this.act = act;
    this.bodyOf = bodyOf;
    this.elements = new Map();  // 'visual:object' -> element
    this.boxes = new Map();     // object -> [x, y, w, h] of its element
    this.tickers = new Map();   // object -> ticker element
    this.dialogOpen = false;
    this.coverChanged = false;  // an element's covered flag changed since makeInert()
    this.fonts = null;          // the font classes that have a rule, made at first use
  }

  // The class that gives an element the font of a text of the layout. A font set on each element
  // was parsed for each one as it was set and resolved for each one when the page was styled,
  // which took a new screen's frame milliseconds on a slow phone; a rule for each font is parsed
  // once. Its selector outweighs the page's own rules as the element's own style did.
  fontClass(font, size) {
    const family = font === 'sans' ? 0 : font === 'bold' ? 1 : 2;
    const name = `qf${family}-${size}`;
    if (!this.fonts) {
      this.fonts = new Set();
      this.fontSheet = new CSSStyleSheet();
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, this.fontSheet];
    }
    if (!this.fonts.has(name)) {
      // The shorthand resets the line height: lines are as tall as the font, as the layout has them.
      this.fontSheet.insertRule(`.o.o.${name} { font: ${this.font(family, size)}; line-height: 1; }`,
                                this.fontSheet.cssRules.length);
      this.fonts.add(name);
    }
    return name;
  }

  apply(view) {
    if (view.full) this.full(view.full);
    else if (view.changed) this.changed(view.changed);
  }

  full(items) {
    const seen = new Set();
    const order = new Map();  // parent element -> children in drawing order
    const focused = document.activeElement;
    let dialog = null;
    this.boxes.clear();
    for (const item of items)
      if (item.v !== 'scrim') this.boxes.set(item.id, item.box);
    this.tickers.clear();
    for (const item of items) {
      const key = item.v + ':' + item.id;
      seen.add(key);
      let el = this.elements.get(key);
      if (!el || el.dataset.tag !== this.tagOf(item)) {
        el = this.create(item);
        this.elements.set(key, el);
        if (item.unchanged) throw new Error(`view: ${key} is new to the page but marked unchanged`);
      }
      // An item marked unchanged is shown as it is, where it is: only its place in the tree is
      // looked at again.
      if (!item.unchanged) this.update(el, item);
      else if (item.v === 'ticker') this.tickers.set(item.id, el);
      if (item.dialog) dialog = el;
      const parent = item.parent !== undefined ? this.containerOf(item.parent) : null;
      const into = parent || this.stage;
      if (!order.has(into)) order.set(into, []);
      order.get(into).push(el);
    }
    for (const [key, el] of this.elements)
      if (!seen.has(key)) {
        el.remove();
        this.elements.delete(key);
      }
    for (const [parent, children] of order) {
      let cursor = parent.firstElementChild;
      for (const child of children) {
        if (cursor === child) cursor = cursor.nextElementSibling;
        else parent.insertBefore(child, cursor);
      }
    }
    this.labelRegions(items);
    this.makeInert();
    this.manageFocus(dialog, focused);
  }

  // Items whose text, look or box changed while every element stayed where it is in the tree:
  // only they are touched, so the rest of the screen is not laid out again.
  changed(items) {
    for (const item of items)
      if (item.v !== 'scrim') this.boxes.set(item.id, item.box);
    for (const item of items) {
      const el = this.elements.get(item.v + ':' + item.id);
      if (el) this.update(el, item);
    }
    if (this.coverChanged) this.makeInert();
  }

  // What is covered is inert; an element inside a covered one is inert with it, so only the
  // outermost covered elements carry the attribute: fewer elements are restyled when a dialog
  // opens over the screen or closes.
  makeInert() {
    this.coverChanged = false;
    for (const el of this.elements.values()) {
      let within = false;
      for (let up = el.parentElement; up && up !== this.stage && !within; up = up.parentElement)
        within = !!up.qztCovered;
      const inert = !!el.qztCovered && !within;
      if (el.inert !== inert) el.inert = inert;
    }
  }

  // The element of a placed panel, card or ticker strip (every container is placed before
  // what it holds).
  containerOf(id) {
    for (const v of ['panel', 'card', 'strip']) {
      const el = this.elements.get(v + ':' + id);
      if (el) return el;
    }
    return null;
  }

  tagOf(item) {
    switch (item.v) {
      case 'button':
      case 'purchase': return 'BUTTON';
      case 'entry': return 'INPUT';
      case 'document': return 'ARTICLE';
      default: return 'DIV';
    }
  }

  create(item) {
    const el = document.createElement(this.tagOf(item));
    el.dataset.tag = el.tagName;
    el.className = 'o ' + item.v;
    if (item.v === 'button' || item.v === 'purchase') {
      el.type = 'button';
      el.addEventListener('click', () => this.act({tap: el.dataset.name}));
    } else if (item.v === 'entry') {
      el.type = 'text';
      el.autocomplete = 'off';
      el.spellcheck = false;
      // The app reads what was typed as it is; the keyboard only suggests digits.
      el.addEventListener('input', () => this.act({type: [el.dataset.name, el.value]}));
      // Enter (the keyboard's Next or Go) moves to the next entry or taps the entry's button.
      el.addEventListener('keydown', event => {
        if (event.key !== 'Enter' || !el.dataset.enter) return;
        event.preventDefault();
        if (el.dataset.enter === 'next') this.focusNextEntry(el);
        else this.act({tap: el.dataset.enter});
      });
    } else if (item.v === 'document') {
      el.tabIndex = 0;
      el.append(document.createElement('h2'), document.createElement('div'));
    }
    return el;
  }

  place(el, item) {
    let [x, y, w, h] = item.box;
    // A ticker stays placed where it first stood and moves only by its transform, so that its
    // motion never lays anything out again (nor counts as the page's content shifting).
    if (item.v === 'ticker') {
      if (!el.anchor) el.anchor = [x, y];
      [x, y] = el.anchor;
    }
    const parent = item.parent !== undefined ? this.boxes.get(item.parent) : null;
    const px = parent ? parent[0] : 0, py = parent ? parent[1] : 0;
    QztScreenView.setStyle(el, 'left', (x - px) + 'px');
    QztScreenView.setStyle(el, 'top', (y - py) + 'px');
    QztScreenView.setStyle(el, 'width', w + 'px');
    QztScreenView.setStyle(el, 'height', h + 'px');
  }

  // Sets a property of an element's own style unless this page set it to that last: a view that
  // changes one thing of an item (under a dialog, it became inert) then writes that one thing,
  // where writing each again took a new dialog's frame milliseconds on a slow phone. Every write
  // of the view's to an element's style goes through here, so what is kept is what is set.
  static setStyle(el, property, value) {
    const set = el.qztStyle || (el.qztStyle = {});
    if (set[property] === value) return;
    el.style[property] = value;
    set[property] = value;
  }

  update(el, item) {
    // A scrim is the dialog's too, but only the dialog answers to its name.
    const name = item.v === 'scrim' ? '' : item.name;
    if (el.dataset.name !== name) el.dataset.name = name;
    if (el.qztCovered !== !!item.covered) {
      el.qztCovered = !!item.covered;
      this.coverChanged = true;
    }
    if (el.dataset.object !== String(item.id)) el.dataset.object = item.id;
    this.place(el, item);
    if (item.font) {
      const font = this.fontClass(item.font, item.size);
      if (el.qztFont !== font) {
        if (el.qztFont) el.classList.remove(el.qztFont);
        el.classList.add(font);
        el.qztFont = font;
      }
      QztScreenView.setStyle(el, 'color', item.color);
    }
    QztScreenView.setStyle(el, 'textAlign', item.align);
    QztScreenView.setStyle(el, 'background', item.bg && !item.tab ? item.bg : '');
    if (item.radius !== undefined) QztScreenView.setStyle(el, 'borderRadius', item.radius + 'px');
    if (item.role) el.dataset.role = item.role;
    else delete el.dataset.role;
    switch (item.v) {
      case 'scrim': break;
      case 'panel':
      case 'card':
      case 'strip':
        el.classList.toggle('coin', item.art === 'coin');
        if (item.art === 'coin') {
          // Its letters only where they are large enough to read; a small coin is a picture.
          el.textContent = item.art_size * 0.28 >= 12 ? 'QZT' : '';
          QztScreenView.setStyle(el, 'background',
                                 'radial-gradient(circle closest-side, #FFE9A8 0, #F5C451 45%, #D6A02C 86%, ' +
                                     `transparent 88%) center / ${item.art_size}px ${item.art_size}px no-repeat`);
          QztScreenView.setStyle(el, 'fontSize', Math.round(item.art_size * 0.28) + 'px');
        }
        this.scrolls(el, item.scroll);
        if (item.dialog) {
          el.setAttribute('role', 'dialog');
          el.setAttribute('aria-modal', 'true');
        }
        break;
      case 'label':
      case 'ticker': {
        if (el.textContent !== item.text) this.setBreakableText(el, item.text);
        el.classList.toggle('ellipsis', item.overflow === 'ellipsis');
        // A refusal is drawn as one (colour and a mark) and read out as it comes.
        el.classList.toggle('error', !!item.error);
        if (item.live) el.setAttribute('aria-live', item.live); else el.removeAttribute('aria-live');
        // A passing mark ("+0.00004") rises as it appears, by a transform only: nothing moves.
        if (item.animate) el.dataset.animate = item.animate; else delete el.dataset.animate;
        if (item.animate) el.setAttribute('aria-hidden', 'true'); else el.removeAttribute('aria-hidden');
        const level = item.role === 'title' ? '1' : item.role === 'heading' ? '2' : '';
        if (level) {
          el.setAttribute('role', 'heading');
          el.setAttribute('aria-level', level);
        } else {
          el.removeAttribute('role');
          el.removeAttribute('aria-level');
        }
        if (item.v === 'ticker') this.tickers.set(item.id, el);
        break;
      }
      case 'document': {
        const title = el.children[0];
        let body = el.children[1];
        if (title.textContent !== item.title) title.textContent = item.title;
        // A title that comes or goes with a new body (a document loaded in place of its
        // placeholder) gets a new box for the body: the new text appears where it belongs rather
        // than the old one being seen to move by the title's height.
        const titled = item.title !== '';
        const newBody = item.body_bytes !== undefined || (!item.body_held && body.qztText !== item.body);
        if (title.hidden === titled && newBody && body.qztText !== undefined) {
          body.qztJob = null;
          const fresh = document.createElement('div');
          body.replaceWith(fresh);
          body = fresh;
        }
        title.hidden = !titled;
        if (item.body_bytes !== undefined) QztScreenView.setLongBody(body, this.bodyOf(item.id));
        else if (!item.body_held) QztScreenView.setBody(body, item.body);
        break;
      }
      case 'entry': {
        el.placeholder = item.hint || '';
        // A visible label names the entry; without one, its hint does.
        const label = item.labelled_by && this.elementNamed('label', item.labelled_by);
        if (label) {
          label.id = 'o' + label.dataset.object;
          el.setAttribute('aria-labelledby', label.id);
          el.removeAttribute('aria-label');
        } else {
          el.removeAttribute('aria-labelledby');
          el.setAttribute('aria-label', item.hint || item.name);
        }
        const note = item.described_by && this.elementNamed('label', item.described_by);
        if (note) {
          note.id = 'o' + note.dataset.object;
          el.setAttribute('aria-describedby', note.id);
        } else {
          el.removeAttribute('aria-describedby');
        }
        el.inputMode = item.keyboard === 'digits' ? 'numeric' : item.keyboard === 'email' ? 'email' : 'text';
        el.autocomplete = item.keyboard === 'email' ? 'email' : item.autocomplete || 'off';
        el.dataset.enter = item.enter || '';
        el.enterKeyHint = item.enter === 'next' ? 'next' : item.enter ? 'go' : 'done';
        // Typing reaches the app in the frame that comes before this view, so the app's text is
        // what was typed, or what the app made of it.
        if (el.value !== item.text) el.value = item.text;
        break;
      }
      case 'button':
        // A tab with an icon draws it over its label, as the desktop's bottom bar does; the
        // icon is decoration, the label names the button.
        if (item.icon && el.dataset.drawn !== item.icon) {
          el.replaceChildren(QztScreenView.icon(item.icon), document.createElement('span'));
          el.dataset.drawn = item.icon;
        } else if (!item.icon && el.dataset.drawn) {
          el.replaceChildren();
          delete el.dataset.drawn;
        }
        {
          const label = item.icon ? el.lastElementChild : el;
          if (label.textContent !== item.text) label.textContent = item.text;
        }
        el.classList.toggle('tab', !!item.tab);
        el.classList.toggle('primary', item.role === 'primary');
        if (item.tab) el.setAttribute('aria-pressed', item.selected ? 'true' : 'false');
        else el.removeAttribute('aria-pressed');
        if (item.icon) el.dataset.icon = item.icon;
        else delete el.dataset.icon;
        break;
      case 'purchase': {
        // Its parts are made once and their texts set when they change.
        if (!el.firstElementChild) {
          const text = document.createElement('span');
          text.className = 'ptext';
          text.append(document.createElement('b'), document.createElement('small'));
          const price = document.createElement('span');
          price.className = 'price';
          el.append(text, price);
        }
        const [text, price] = el.children;
        const [title, caption] = text.children;
        if (title.textContent !== item.title) title.textContent = item.title;
        if (caption.textContent !== (item.caption || '')) caption.textContent = item.caption || '';
        caption.hidden = !item.caption;
        if (price.textContent !== (item.price || '')) price.textContent = item.price || '';
        price.hidden = !item.price;
        // Its name is its parts read as a phrase: "Miner R1, 0.00001 QZT a second, $4.99".
        const name = [item.title, item.caption, item.price].filter(part => part).join(', ');
        if (el.getAttribute('aria-label') !== name) el.setAttribute('aria-label', name);
        break;
      }
    }
  }

  // A label's text with a break opportunity before each "@" (a <wbr>, which adds nothing to the
  // text a screen reader or a copy gets): an e-mail address breaks at its "@" or not at all, as
  // the layout measured it.
  setBreakableText(el, text) {
    if (!text.includes('@')) {
      el.textContent = text;
      return;
    }
    const parts = [];
    text.split(/(?=@)/).forEach((piece, i) => {
      if (i > 0) parts.push(document.createElement('wbr'));
      parts.push(piece);
    });
    el.replaceChildren(...parts);
  }

  // The element of a kind ('label', 'entry', ...) that shows the object of that name.
  elementNamed(visual, name) {
    for (const [key, el] of this.elements) if (key.startsWith(visual + ':') && el.dataset.name === name) return el;
    return null;
  }

  // The entry after `el` in reading order that can be used, else none.
  focusNextEntry(el) {
    const entries = [...this.stage.querySelectorAll('input')].filter(e => !e.closest('[inert]'));
    const next = entries[entries.indexOf(el) + 1];
    if (next) next.focus();
  }

  // A long body is laid out only where it is seen: pieces of a few KiB, each skipped by the
  // browser's layout while it lies out of view (content-visibility), so that a document of
  // megabytes freezes the page neither when it arrives nor when the screen changes around it.
  static setBody(body, text) {
    if (body.qztText === text) return;
    body.qztText = text;
    body.qztJob = null;
    if (text.length <= 16 * QztScreenView.piece) {
      body.textContent = text;
      return;
    }
    body.replaceChildren(...QztScreenView.pieces(text, true)[0]);
  }

  // A body of megabytes, as UTF-8 bytes, decoded and given to the page a part a task, from the
  // next one on: all at once, it held the page's task a third of a second for 4 MiB. The pieces
  // are setBody()'s.
  static setLongBody(body, bytes) {
    body.qztText = undefined;
    const job = body.qztJob = {};
    const decoder = new TextDecoder();
    const part = 256 * 1024;
    let at = 0, rest = '';
    body.replaceChildren();
    const step = () => {
      if (body.qztJob !== job) return;  // another body took its place
      const end = Math.min(bytes.length, at + part);
      rest += decoder.decode(bytes.subarray(at, end), {stream: end < bytes.length});
      at = end;
      const [pieces, left] = QztScreenView.pieces(rest, at === bytes.length);
      rest = left;
      body.append(...pieces);
      if (at < bytes.length) setTimeout(step, 0);
      else body.qztJob = null;
    };
    setTimeout(step, 0);
  }

  // The pieces of `text`, each cut at a line's end, else at a blank, so that none breaks a word;
  // looked for within the piece only (a search back through the whole text made this
  // quadratic). Of a text that goes on (`whole` false) the pieces that more text cannot change,
  // and the text left after them.
  static pieces(text, whole) {
    const piece = QztScreenView.piece;
    const pieces = [];
    let at = 0;
    while (at < text.length && (whole || at + piece < text.length)) {
      let end = Math.min(text.length, at + piece);
      if (end < text.length) {
        let line = -1, blank = -1;
        for (let k = end - 1; k > at && line < 0; --k) {
          const c = text.charCodeAt(k);
          if (c === 10) line = k + 1;
          else if (c === 32 && blank < 0) blank = k + 1;
        }
        if (line > 0) end = line;
        else if (blank > 0) end = blank;
      }
      const el = document.createElement('div');
      el.className = 'piece';
      el.textContent = text.slice(at, end);
      pieces.push(el);
      at = end;
    }
    return [pieces, text.slice(at)];
  }

  // The desktop's icons (shell/window/art.cpp), drawn on a unit square with the same strokes.
  static icon(name) {
    const shapes = {
      home: ['M.08 .5L.5 .12L.92 .5', 'M.2 .4V.9H.8V.4', 'M.42 .62H.58V.9H.42Z'],
      shop: [
        'M.22 .34H.78A.06 .06 0 0 1 .84 .4V.84A.06 .06 0 0 1 .78 .9H.22A.06 .06 0 0 1 .16 .84V.4A.06 .06 0 0 1 .22 .34Z',
        'M.32 .34A.18 .18 0 0 1 .68 .34'
      ],
      withdraw: ['M.12 .6V.88H.88V.6', 'M.5 .68V.12', 'M.3 .32L.5 .12L.7 .32'],
    };
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    svg.setAttribute('viewBox', '0 0 1 1');
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('class', 'icon');
    for (const d of shapes[name] || []) {
      const path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
      path.setAttribute('d', d);
      svg.append(path);
    }
    return svg;
  }

  // A panel whose content is taller than its box scrolls (by touch, wheel or the keyboard's
  // focus); a mark at the content's end gives the room after its last line.
  scrolls(el, height) {
    el.classList.toggle('scrolls', height !== undefined);
    let end = el.qztScrollEnd;
    if (height === undefined) {
      if (end) end.remove();
      el.qztScrollEnd = null;
      return;
    }
    if (!end) {
      end = el.qztScrollEnd = document.createElement('div');
      end.className = 'scroll-end';
      end.setAttribute('aria-hidden', 'true');
    }
    if (end.parentElement !== el) el.append(end);
    end.style.top = (height - 1) + 'px';
  }

  // The ticker's place in the frame at time `t`: a transform from where it was first placed, moved
  // between frames by the compositor (ticker_motion.js).
  moveTicker(id, x, y, t) {
    const el = this.tickers.get(id);
    if (!el || !el.anchor) return;
    if (!el.motion) el.motion = new QztTickerMotion(el);
    el.motion.sync(x - el.anchor[0], y - el.anchor[1], t);
  }

  // A panel with a title or heading of its own is a region that the heading names.
  labelRegions(items) {
    const named = new Set();
    for (const item of items) {
      if (item.v !== 'label' || (item.role !== 'title' && item.role !== 'heading') || item.parent === undefined)
        continue;
      const label = this.elements.get('label:' + item.id);
      const panel = this.elements.get('panel:' + item.parent) || this.elements.get('card:' + item.parent);
      if (!label || !panel || named.has(panel)) continue;
      named.add(panel);
      label.id = 'o' + item.id;
      if (panel.getAttribute('role') !== 'dialog') panel.setAttribute('role', 'region');
      panel.setAttribute('aria-labelledby', label.id);
    }
    for (const el of this.elements.values())
      if (el.getAttribute('role') === 'region' && !named.has(el)) {
        el.removeAttribute('role');
        el.removeAttribute('aria-labelledby');
      }
  }

  // A dialog that opens takes the focus (its scrim left the rest of the screen inert); when it
  // closes, the focus returns to where it was. An element that went away gives the focus to
  // the screen's heading, so a screen reader starts on the new screen.
  manageFocus(dialog, focused) {
    if (dialog && !this.dialogOpen) {
      this.returnFocus = focused;
      const first = dialog.querySelector('button, input');
      (first || dialog).focus({preventScroll: true});
    } else if (!dialog && this.dialogOpen && this.returnFocus && this.returnFocus.isConnected) {
      this.returnFocus.focus({preventScroll: true});
    } else if (focused && focused !== document.body && !focused.isConnected) {
      const heading = this.stage.querySelector('[role="heading"]');
      if (heading) {
        heading.tabIndex = -1;
        heading.focus({preventScroll: true});
      }
    }
    this.dialogOpen = !!dialog;
  }
}
