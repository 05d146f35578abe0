// The page's side of shell/web/browser_app.cpp: log lines and purchases to confirm go to the
// handlers that page/app.js sets on the module, and texts are measured in the fonts the page's
// elements are drawn in (Module.qztFont gives page/screen_view.js the same font).
mergeInto(LibraryManager.library, {
  $qztText__postset: 'Module["qztFont"] = qztText.font;',
  $qztText: {
    // The families by the layout's FontFamily: sans, sans bold, mono.
    families: [
      '400 SIZEpx "DejaVu Sans", Roboto, "Noto Sans", Arial, sans-serif',
      '700 SIZEpx "DejaVu Sans", Roboto, "Noto Sans", Arial, sans-serif',
      '400 SIZEpx "DejaVu Sans Mono", "Roboto Mono", "Noto Sans Mono", monospace'
    ],
    font: function(family, size) {
      return qztText.families[family].replace('SIZE', String(size));
    },
    context: null,
    contextFont: null,  // the context's font as set: reading it back costs a serialisation each time
    // The width of `text`; shell/web/dom_metrics.cpp keeps what it was told, so each text is
    // measured here once.
    measure: function(text, family, size) {
      if (!qztText.context) qztText.context = document.createElement('canvas').getContext('2d');
      const ctx = qztText.context;
      const font = qztText.font(family, size);
      if (qztText.contextFont !== font) {
        ctx.font = font;
        qztText.contextFont = font;
      }
      return ctx.measureText(text).width;
    },
    // Lines of `text` wrapped at `width` as the browser breaks a paragraph: at spaces, before an
    // "@" (the page puts a break opportunity there, so an address breaks at its "@" or not at
    // all), a piece wider than the line broken where it must, and at every newline. A paragraph
    // that fits whole is one line, found with one measure rather than one for each word.
    lines: function(text, family, size, width) {
      if (text.length > 65536 && width > 0) return qztText.longLines(text, family, size, width);
      let count = 0;
      for (const paragraph of text.split('\n')) {
        if (width <= 0) {
          ++count;
          continue;
        }
        if (qztText.measure(paragraph, family, size) <= width) {
          ++count;
          continue;
        }
        let line = '';
        const pieces = [];
        for (const word of paragraph.split(' '))
          word.split(/(?=@)/).forEach((piece, i) => pieces.push([i === 0 ? ' ' : '', piece]));
        // Not a destructuring for-of: this emscripten's JS optimiser has dropped its names from one.
        for (const piece of pieces) {
          const joint = piece[0], word = piece[1];
          const tried = line === '' ? word : line + joint + word;
          if (qztText.measure(tried, family, size) <= width || line === '' && word === '') {
            line = tried;
            continue;
          }
          if (line !== '') ++count;
          line = word;
          while (line.length > 1 && qztText.measure(line, family, size) > width) {
            let cut = line.length - 1;
            while (cut > 1 && qztText.measure(line.slice(0, cut), family, size) > width) --cut;
            ++count;
            line = line.slice(cut);
          }
        }
        ++count;
      }
      return count;
    },
    // The same breaking for a text of any length, in time linear in it: each distinct word (and,
    // in a word wider than the line, each character) is measured once and a line's width is the
    // sum of its words and blanks, where measuring every line as it grew took seconds for a
    // document of megabytes.
    longLines: function(text, family, size, width) {
      const known = new Map();
      const measured = piece => {
        let w = known.get(piece);
        if (w === undefined) {
          w = qztText.measure(piece, family, size);
          known.set(piece, w);
        }
        return w;
      };
      const blank = measured(' ');
      let count = 0;
      for (const paragraph of text.split('\n')) {
        let line = -1;  // the width of the line so far; -1 while it holds nothing
        for (const word of paragraph.split(' ')) {
          const w = measured(word);
          const tried = line < 0 ? w : line + blank + w;
          if (tried <= width || (line < 0 && word === '')) {
            line = tried;
            continue;
          }
          if (line >= 0) ++count;
          line = w;
          if (w > width) {
            line = 0;
            for (const c of word) {
              const cw = measured(c);
              if (line > 0 && line + cw > width) {
                ++count;
                line = 0;
              }
              line += cw;
            }
          }
        }
        ++count;
      }
      return count;
    },
  },
  qzt_page_text_width__deps: ['$qztText'],
  qzt_page_text_width: function(text, family, size) {
    return qztText.measure(UTF8ToString(text), family, size);
  },
  qzt_page_text_lines__deps: ['$qztText'],
  qzt_page_text_lines: function(text, family, size, width) {
    return qztText.lines(UTF8ToString(text), family, size, width);
  },
  // A line of megabytes is decoded from its known length: UTF8ToString looks for its end a byte
  // at a time first.
  qzt_page_log: function(line, length) {
    if (!Module['qztLog']) return;
    Module['qztLog'](
        length > 65536 ? new TextDecoder().decode(HEAPU8.subarray(line, line + length)) : UTF8ToString(line));
  },
  qzt_page_open_link: function(address) {
    const url = UTF8ToString(address);
    const opened = window.open(url, '_blank');
    if (!opened) {
      if (Module['qztLinkBlocked']) Module['qztLinkBlocked'](url);
      return 0;
    }
    opened.opener = null;  // the document's tab cannot reach back into the app
    return 1;
  },
  qzt_page_confirm: function(id, title, price) {
    if (Module['qztConfirm']) Module['qztConfirm'](UTF8ToString(id), UTF8ToString(title), UTF8ToString(price));
  },
});
