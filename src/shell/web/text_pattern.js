// The JavaScript side of shell/web/text_pattern_js.cpp: compiled RegExps by handle.
mergeInto(LibraryManager.library, {
  $QztPatterns: {next: 1, table: null},
  $QztPatterns__postset: 'QztPatterns.table = new Map();',

  qzt_pattern_compile__deps: ['$QztPatterns', 'malloc'],
  qzt_pattern_compile: function (patternPtr, errorPtr) {
    try {
      // The whole text; `.` matches no line break, as natively.
      const re = new RegExp('^(?:' + UTF8ToString(patternPtr) + ')$', 'u');
      const handle = QztPatterns.next++;
      QztPatterns.table.set(handle, re);
      return handle;
    } catch (e) {
      const text = String(e.message || e);
      const size = lengthBytesUTF8(text) + 1;
      const out = _malloc(size);
      stringToUTF8(text, out, size);
      HEAP32[errorPtr >> 2] = out;
      return 0;
    }
  },

  qzt_pattern_matches__deps: ['$QztPatterns'],
  qzt_pattern_matches: function (handle, textPtr, size) {
    const text = new TextDecoder().decode(HEAPU8.subarray(textPtr, textPtr + size));
    return QztPatterns.table.get(handle).test(text) ? 1 : 0;
  },

  qzt_pattern_free__deps: ['$QztPatterns'],
  qzt_pattern_free: function (handle) {
    QztPatterns.table.delete(handle);
  },
});
