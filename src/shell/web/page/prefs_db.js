// The app's preference database in IndexedDB, opened by the page before the app starts.
//
// Database "qzt-miner" (version 1) holds two object stores: "meta" with the record "format"
// naming this layout, and "prefs" with one record a key: {kind: 0, number} for an int32,
// {kind: 1, number} for a float's bits, {kind: 2, text: Uint8Array} for a text's bytes. A
// database of that name laid out otherwise is not ours: it is refused, untouched.
//
// The browser may close the database under the running app: the person clears the site's data,
// the browser evicts it, or another page deletes it. The connection is then opened again (which
// makes the database anew when it is gone) and the app writes every value it holds; until that
// is done, saves fail and their values wait in the app.
'use strict';

const QztPrefsDb = {
  format: 'qzt-miner preference store 1',

  // Resolves to the store `prefs`: {db, records: [{key, kind, number, text}]}, kept open by
  // reopen(); rejects with an Error whose `refused` is true for a database that is not ours.
  // The page may set on `prefs`: onReopened() after a reopen (every value must be written again),
  // onLost(message) when the database cannot be opened again.
  async open(name = 'qzt-miner') {
    const prefs = {name, reopening: null, reopened: 0, lost: null};
    Object.assign(prefs, await QztPrefsDb.connect(name));
    QztPrefsDb.watch(prefs);
    return prefs;
  },

  // Opens the database again after the browser closed it; several calls share one attempt.
  // While it runs, and after it failed (`prefs.lost` says why), `prefs.db` is null.
  reopen(prefs) {
    if (prefs.reopening) return prefs.reopening;
    if (prefs.db) prefs.db.close();
    prefs.db = null;
    prefs.reopening = QztPrefsDb.connect(prefs.name).then(({db}) => {
      prefs.db = db;
      prefs.lost = null;
      ++prefs.reopened;
      QztPrefsDb.watch(prefs);
      if (prefs.onReopened) prefs.onReopened();
    }, e => {
      prefs.lost = e.message;
      if (prefs.onLost) prefs.onLost(e.message);
    }).finally(() => { prefs.reopening = null; });
    return prefs.reopening;
  },

  // The connection closed by the browser (cleared or evicted data), or asked to close by a
  // deletion or a newer layout elsewhere: it is let go and opened again.
  watch(prefs) {
    const db = prefs.db;
    db.onclose = () => { if (prefs.db === db) QztPrefsDb.reopen(prefs); };
    db.onversionchange = () => {
      db.close();
      if (prefs.db === db) QztPrefsDb.reopen(prefs);
    };
  },

  // Resolves to {db, records}, as open() describes.
  connect(name) {
    return new Promise((resolve, reject) => {
      const refuse = why => {
        const error = new Error(`The saved data of this site in the browser (IndexedDB "${name}") is not ` +
                                `the app's, so it was left untouched: ${why}`);
        error.refused = true;
        reject(error);
      };
      let request;
      try {
        request = indexedDB.open(name, 1);
      } catch (e) {
        return reject(new Error(`The browser's storage cannot be opened: ${e.message}`));
      }
      request.onupgradeneeded = event => {
        if (event.oldVersion !== 0) return;  // cannot happen below version 1; never touch it
        const db = request.result;
        db.createObjectStore('prefs');
        db.createObjectStore('meta').put(QztPrefsDb.format, 'format');
      };
      request.onerror = () => {
        const e = request.error;
        if (e && e.name === 'VersionError') refuse('it has a newer layout');
        else reject(new Error(`The browser's storage cannot be opened: ${e ? e.message : 'unknown error'}`));
      };
      request.onsuccess = () => {
        const db = request.result;
        const names = Array.from(db.objectStoreNames).sort().join(',');
        if (names !== 'meta,prefs') {
          db.close();
          return refuse(`it holds ${names ? 'the stores ' + names : 'nothing'}`);
        }
        const tx = db.transaction(['meta', 'prefs'], 'readonly');
        const format = tx.objectStore('meta').get('format');
        const keys = tx.objectStore('prefs').getAllKeys();
        const values = tx.objectStore('prefs').getAll();
        tx.oncomplete = () => {
          if (format.result !== QztPrefsDb.format) {
            db.close();
            return refuse('its format record is missing or another');
          }
          const records = [];
          for (let i = 0; i < keys.result.length; ++i) {
            const key = keys.result[i];
            const v = values.result[i];
            const ok = typeof key === 'string' && v && typeof v === 'object' &&
                       ((v.kind === 0 || v.kind === 1) && Number.isInteger(v.number) &&
                        v.number >= -2147483648 && v.number <= 2147483647 ||
                        v.kind === 2 && v.text instanceof Uint8Array);
            if (!ok) {
              db.close();
              return refuse(`its value of ${JSON.stringify(String(key))} is not one the app writes`);
            }
            records.push({key, kind: v.kind, number: v.number | 0, text: v.text});
          }
          resolve({db, records});
        };
        tx.onerror = () => reject(new Error(`The saved data cannot be read: ${tx.error && tx.error.message}`));
      };
    });
  },

  // One read-write transaction with strict durability: resolves once the browser reports it
  // written to disk, rejects with the browser's reason. A connection that the browser closed
  // is opened again (reopen()).
  save(prefs, entries) {
    return new Promise((resolve, reject) => {
      if (!prefs.db) {
        if (!prefs.reopening) QztPrefsDb.reopen(prefs);
        return reject(prefs.lost ? `the browser's storage cannot be opened again: ${prefs.lost}`
                                 : 'the browser closed its storage, which is being opened again');
      }
      let tx;
      try {
        tx = prefs.db.transaction('prefs', 'readwrite', {durability: 'strict'});
      } catch (e) {
        // "The database connection is closing.": closed under the app before its close event.
        if (e.name === 'InvalidStateError') QztPrefsDb.reopen(prefs);
        return reject(e.message || String(e));
      }
      const store = tx.objectStore('prefs');
      for (const e of entries) store.put(e.kind === 2 ? {kind: 2, text: e.text} : {kind: e.kind, number: e.number}, e.key);
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error ? `${tx.error.name}: ${tx.error.message}` : 'the transaction was aborted');
    });
  },
};
