// The JavaScript side of platform/web/indexeddb_store.cpp. The page opens the database with
// QztPrefsDb (src/shell/web/page/prefs_db.js) and hands it to the module as Module.qztPrefs
// ({db, records, ...}); saves go through QztPrefsDb.save. Module.qztPrefs.onSettled, when set,
// hears of every save's outcome, and `handedOver` and `written` are the numbers of the last save
// handed over and of the last written (the tests wait on them).
mergeInto(LibraryManager.library, {
  $QztIdb: {
    staged: [],
    outcomes: [],
    next: 1,
  },

  qzt_idb_loaded_count: function () {
    return Module['qztPrefs'].records.length;
  },

  qzt_idb_loaded__deps: ['malloc'],
  qzt_idb_loaded: function (index) {
    const r = Module['qztPrefs'].records[index];
    const key = new TextEncoder().encode(r.key);
    const text = r.kind === 2 ? r.text : new Uint8Array(0);
    const record = _malloc(16 + key.length + text.length);
    HEAP32.set([r.kind, r.number, key.length, text.length], record >> 2);
    HEAPU8.set(key, record + 16);
    HEAPU8.set(text, record + 16 + key.length);
    return record;
  },

  qzt_idb_stage__deps: ['$QztIdb'],
  qzt_idb_stage: function (kind, keyPtr, keySize, number, textPtr, textSize) {
    const key = new TextDecoder().decode(HEAPU8.subarray(keyPtr, keyPtr + keySize));
    QztIdb.staged.push({key, kind, number, text: kind === 2 ? HEAPU8.slice(textPtr, textPtr + textSize) : undefined});
  },

  qzt_idb_commit__deps: ['$QztIdb'],
  qzt_idb_commit: function () {
    const n = QztIdb.next++;
    const entries = QztIdb.staged;
    QztIdb.staged = [];
    const prefs = Module['qztPrefs'];
    prefs.handedOver = n;
    const settled = (failed, error) => {
      if (!failed) prefs.written = Math.max(prefs.written || 0, n);
      QztIdb.outcomes.push([n, failed, error]);
      if (prefs.onSettled) prefs.onSettled(n, failed, error);
    };
    QztPrefsDb.save(prefs, entries).then(() => settled(0, ''), e => settled(1, String(e)));
    return n;
  },

  // How many times the database was opened again since the start: each time, it may have been
  // made anew, so every value must be written again.
  qzt_idb_reopened: function () {
    return Module['qztPrefs'].reopened;
  },

  qzt_idb_outcome__deps: ['$QztIdb', 'malloc'],
  qzt_idb_outcome: function () {
    if (QztIdb.outcomes.length === 0) return 0;
    const [n, failed, error] = QztIdb.outcomes.shift();
    const size = lengthBytesUTF8(error);
    const record = _malloc(12 + size + 1);
    HEAP32.set([n, failed, size], record >> 2);
    stringToUTF8(error, record + 12, size + 1);
    return record;
  },
});
