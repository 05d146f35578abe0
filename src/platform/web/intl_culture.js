// The culture's texts from Intl, for platform/web/intl_culture.cpp.
mergeInto(LibraryManager.library, {
  qzt_intl_culture__deps: ['malloc'],
  qzt_intl_culture: function (tagPtr) {
    const tag = UTF8ToString(tagPtr);
    let texts;
    try {
      // Intl falls back silently to its default for a language it does not know; accept only a
      // known one. (What a format resolved to says so at once; supportedLocalesOf goes through
      // every locale the engine has first, tens of milliseconds at a page's start.)
      const resolved = new Intl.DateTimeFormat(tag).resolvedOptions().locale;
      if (new Intl.Locale(resolved).language !== new Intl.Locale(tag).language) return 0;
      // Number texts use the digits 0-9, so the separator that goes with them.
      const parts = new Intl.NumberFormat(tag, {numberingSystem: 'latn'}).formatToParts(1.5);
      const decimal = parts.find(p => p.type === 'decimal');
      texts = [decimal ? decimal.value : '.'];
      // The month as a date writes it ("MMM", format context), not the standalone form.
      const months = new Intl.DateTimeFormat(tag, {day: 'numeric', month: 'short', timeZone: 'UTC'});
      for (let m = 0; m < 12; ++m) {
        const month = months.formatToParts(Date.UTC(2001, m, 15)).find(p => p.type === 'month');
        texts.push(month ? month.value : '');
      }
    } catch (e) {
      return 0;  // not a well-formed tag
    }
    const size = texts.reduce((n, t) => n + lengthBytesUTF8(t) + 1, 0);
    const out = _malloc(size);
    let at = out;
    for (const t of texts) {
      stringToUTF8(t, at, lengthBytesUTF8(t) + 1);
      at += lengthBytesUTF8(t) + 1;
    }
    return out;
  },
});
