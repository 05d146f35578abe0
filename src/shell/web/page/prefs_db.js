// The app's preference database in IndexedDB, opened by the page before the app starts.
//
// Database "qzt-miner" (version 1) holds two object stores: "meta" with the record "format"
// naming this layout, and "prefs" with one record a key: {kind: 0, number} for an int32,
// {kind: 1, number} for a float's bits, {kind: 2, text: Uint8Array} for a text's bytes. A
// database of that name laid out otherwise is not ours: it is refused, untouched.
'use strict';

const QztPrefsDb = {
  format: 'qzt-miner preference store 1',

  // Resolves to {db, records: [{key, kind, number, text}]}; rejects with an Error whose
  // `refused` is true for a database that is not ours.
  open(name = 'qzt-miner') {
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
          // Another tab asking for a newer layout: let it go ahead rather than block it.
          db.onversionchange = () => db.close();
          resolve({db, records});
        };
        tx.onerror = () => reject(new Error(`The saved data cannot be read: ${tx.error && tx.error.message}`));
      };
    });
  },

  // One read-write transaction with strict durability: resolves once the browser reports it
  // written to disk, rejects with the browser's reason.
  save(db, entries) {
    return new Promise((resolve, reject) => {
      let tx;
      try {
        tx = db.transaction('prefs', 'readwrite', {durability: 'strict'});
      } catch (e) {
        return reject(e.message || String(e));
      }
      const prefs = tx.objectStore('prefs');
      for (const e of entries) prefs.put(e.kind === 2 ? {kind: 2, text: e.text} : {kind: e.kind, number: e.number}, e.key);
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error ? `${tx.error.name}: ${tx.error.message}` : 'the transaction was aborted');
    });
  },
};
