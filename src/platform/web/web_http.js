// The JavaScript side of platform/web/web_http_client.cpp. In a browser each request is a fetch
// that completes on its own; in Node the requests wait for qzt_http_wait, which runs them in
// node_http_helper.js (a child process) and blocks until they have all completed.
mergeInto(LibraryManager.library, {
  $QztHttp: {
    maxBytes: 8 * 1024 * 1024,
    connectMs: 15000,
    transferMs: 120000,
    // Set at start-up: the members of a library object are evaluated when the output is made.
    done: null,     // client -> completed [request, status, success, body bytes, error, failure]
    queued: null,   // client -> requests not yet sent (Node)
    running: null,  // client -> AbortControllers (browser)
    isNode: false,
    finish: function (client, result) {
      if (!QztHttp.done.has(client)) return;  // dropped meanwhile
      QztHttp.done.get(client).push(result);
    },
    tooLarge: 'Document too large: larger than 8 MiB (8388608 bytes)',
    fetchOne: async function (client, id, method, url, body) {
      const abort = new AbortController();
      QztHttp.running.get(client).add(abort);
      let phase = 'connect';
      const connectTimer = setTimeout(() => abort.abort(), QztHttp.connectMs);
      const transferTimer = setTimeout(() => abort.abort(), QztHttp.transferMs);
      const started = Date.now();
      try {
        const init = {method, signal: abort.signal, cache: 'no-store', credentials: 'same-origin',
                      redirect: method === 'POST' ? 'manual' : 'follow'};
        if (method === 'POST') {
          init.body = body;
          init.headers = {'Content-Type': 'application/x-www-form-urlencoded'};
        }
        const response = await fetch(url, init);
        clearTimeout(connectTimer);
        phase = 'transfer';
        if (response.type === 'opaqueredirect') {
          return QztHttp.finish(client, [id, 0, 0, new Uint8Array(0), 'Redirect refused: a POST follows no redirect',
                                         'redirect-refused']);
        }
        const chunks = [];
        let size = 0;
        const reader = response.body ? response.body.getReader() : null;
        while (reader) {
          const {done, value} = await reader.read();
          if (done) break;
          size += value.length;
          if (size > QztHttp.maxBytes) {
            abort.abort();
            return QztHttp.finish(client, [id, response.status, 0, new Uint8Array(0), QztHttp.tooLarge, 'too-large']);
          }
          chunks.push(value);
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) { bytes.set(c, at); at += c.length; }
        const ok = response.status > 0 && response.status < 400;
        const error = ok ? '' : response.statusText ? 'HTTP/1.1 ' + response.status + ' ' + response.statusText
                                                    : 'HTTP status ' + response.status;
        QztHttp.finish(client, [id, response.status, ok ? 1 : 0, bytes, error, ok ? 'none' : 'status']);
      } catch (e) {
        const ms = Date.now() - started;
        // A page is not told why a fetch failed (refused, unknown host, untrusted certificate
        // all read "Failed to fetch"): every failure but the client's own time-out is unreachable.
        const error = abort.signal.aborted
            ? (phase === 'connect' ? 'Timeout: Connection timed out after ' + ms + ' milliseconds'
                                   : 'Timeout: Operation timed out after ' + ms + ' milliseconds')
            : 'Cannot connect: ' + (e && e.message ? e.message : String(e));
        QztHttp.finish(client, [id, 0, 0, new Uint8Array(0), error, abort.signal.aborted ? 'timed-out' : 'unreachable']);
      } finally {
        clearTimeout(connectTimer);
        clearTimeout(transferTimer);
        const running = QztHttp.running.get(client);
        if (running) running.delete(abort);
      }
    },
  },

  $QztHttp__postset: 'QztHttp.done = new Map(); QztHttp.queued = new Map(); QztHttp.running = new Map(); ' +
                     'QztHttp.isNode = typeof process === "object" && typeof process.versions === "object" && ' +
                     'typeof process.versions.node === "string";',

  qzt_http_start__deps: ['$QztHttp'],
  qzt_http_start: function (client, id, methodPtr, urlPtr, bodyPtr, bodySize, caPtr) {
    const method = UTF8ToString(methodPtr);
    const url = UTF8ToString(urlPtr);
    const body = HEAPU8.slice(bodyPtr, bodyPtr + bodySize);
    if (!QztHttp.done.has(client)) {
      QztHttp.done.set(client, []);
      QztHttp.queued.set(client, []);
      QztHttp.running.set(client, new Set());
    }
    if (QztHttp.isNode) {
      QztHttp.queued.get(client).push({id, method, url, body: Buffer.from(body).toString('base64'),
                                       ca: UTF8ToString(caPtr)});
    } else {
      QztHttp.fetchOne(client, id, method, url, body);
    }
  },

  qzt_http_next__deps: ['$QztHttp', 'malloc'],
  qzt_http_next: function (client) {
    const done = QztHttp.done.get(client);
    if (!done || done.length === 0) return 0;
    const [id, status, success, body, error, failure] = done.shift();
    const errorSize = lengthBytesUTF8(error);
    const failureSize = lengthBytesUTF8(failure);
    const record = _malloc(24 + body.length + errorSize + failureSize + 1);
    HEAP32.set([id, status, success, body.length, errorSize, failureSize], record >> 2);
    HEAPU8.set(body, record + 24);
    stringToUTF8(error, record + 24 + body.length, errorSize + 1);
    stringToUTF8(failure, record + 24 + body.length + errorSize, failureSize + 1);
    return record;
  },

  qzt_http_wait__deps: ['$QztHttp'],
  qzt_http_wait: function (client, seconds) {
    if (!QztHttp.isNode) return;  // a browser's fetches complete between frames on their own
    const queued = QztHttp.queued.get(client) || [];
    if (queued.length === 0) return;
    QztHttp.queued.set(client, []);
    const helper = require('path').join(__dirname, 'node_http_helper.js');
    const run = require('child_process').spawnSync(process.execPath, [helper], {
      input: JSON.stringify({requests: queued, maxBytes: QztHttp.maxBytes, connectMs: QztHttp.connectMs,
                             transferMs: QztHttp.transferMs}),
      maxBuffer: 64 * 1024 * 1024 * Math.max(1, queued.length),
    });
    let answers = [];
    try {
      answers = JSON.parse(run.stdout.toString());
    } catch (e) {
      answers = queued.map(r => ({id: r.id, status: 0, success: 0, body: '', failure: 'failed',
                                  error: 'Cannot connect: the HTTP helper failed: ' + String(run.stderr || run.error)}));
    }
    for (const a of answers) {
      QztHttp.finish(client, [a.id, a.status, a.success, Buffer.from(a.body, 'base64'), a.error, a.failure]);
    }
  },

  qzt_http_drop__deps: ['$QztHttp'],
  qzt_http_drop: function (client) {
    const running = QztHttp.running.get(client);
    if (running) for (const abort of running) abort.abort();
    QztHttp.done.delete(client);
    QztHttp.queued.delete(client);
    QztHttp.running.delete(client);
  },
});
