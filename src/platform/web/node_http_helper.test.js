// The web build's HTTP failures under Node, as the helper reports them: the failure's name
// beside the native client's words, from real loopback sockets where a socket can show it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const net = require('node:net');
const path = require('node:path');
const {spawnSync} = require('node:child_process');
const {describe} = require('./node_http_helper.js');

const helper = path.join(__dirname, 'node_http_helper.js');
const url = new URL('https://127.0.0.1:8443/vantorminer/supply.txt');

test('each failure of a connection is named as the native client names it', () => {
  const cases = [
    [{code: 'ECONNREFUSED'}, 0, 'unreachable', /^Connection refused: /],
    [{code: 'ENOTFOUND'}, 0, 'unreachable', /^Cannot resolve host 127\.0\.0\.1$/],
    [{code: 'EHOSTUNREACH', message: 'no route'}, 0, 'unreachable', /^Cannot connect: /],
    [{code: 'QZT_CONNECT_TIMEOUT'}, 0, 'timed-out', /^Timeout: Connection timed out/],
    [{code: 'QZT_TRANSFER_TIMEOUT'}, 3, 'timed-out', /^Timeout: Operation timed out .* 3 bytes received$/],
    [{code: 'ECONNRESET'}, 0, 'dropped', /^No answer: /],
    [{code: 'ECONNRESET'}, 5, 'dropped', /^Connection lost: /],
    [{code: 'QZT_CLOSED'}, 5, 'dropped', /^Incomplete answer: /],
    [{code: 'UNABLE_TO_VERIFY_LEAF_SIGNATURE', message: 'unable to verify'}, 0, 'untrusted', /^SSL certificate problem: /],
    [{code: 'ERR_TLS_CERT_ALTNAME_INVALID', message: 'altname'}, 0, 'untrusted', /^SSL certificate problem: /],
    [{code: 'DEPTH_ZERO_SELF_SIGNED_CERT', message: 'self signed'}, 0, 'untrusted', /^SSL certificate problem: /],
  ];
  for (const [error, received, failure, words] of cases) {
    const described = describe(error, url, 12, received);
    assert.strictEqual(described.failure, failure, error.code);
    assert.match(described.error, words, error.code);
  }
});

// Runs the helper as web_http.js does, on one request.
function runHelper(request, limits = {}) {
  const job = {requests: [{id: 1, method: 'GET', body: '', ca: '', ...request}], maxBytes: 8 * 1024 * 1024,
               connectMs: 15000, transferMs: 120000, ...limits};
  const run = spawnSync(process.execPath, [helper], {input: JSON.stringify(job)});
  assert.strictEqual(run.status, 0, String(run.stderr));
  return JSON.parse(run.stdout.toString())[0];
}

function listening() {
  return new Promise(resolve => {
    const server = net.createServer(() => {});  // takes the connection and never answers
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

test('a port nobody listens on is unreachable', async () => {
  const server = await listening();
  const port = server.address().port;
  await new Promise(resolve => server.close(resolve));
  const answer = runHelper({url: `https://127.0.0.1:${port}/vantorminer/supply.txt`});
  assert.strictEqual(answer.failure, 'unreachable');
  assert.strictEqual(answer.success, 0);
  assert.match(answer.error, /^Connection refused: /);
});

test('a peer that never answers ends in the transfer time-out', async () => {
  const server = await listening();
  try {
    const port = server.address().port;
    // Asynchronous, so that this process's server can take the connection meanwhile.
    const answer = await new Promise((resolve, reject) => {
      const child = require('node:child_process').spawn(process.execPath, [helper]);
      let out = '';
      child.stdout.on('data', chunk => { out += chunk; });
      child.on('error', reject);
      child.on('close', () => resolve(JSON.parse(out)[0]));
      child.stdin.end(JSON.stringify({
        requests: [{id: 1, method: 'GET', body: '', ca: '', url: `http://127.0.0.1:${port}/vantorminer/supply.txt`}],
        maxBytes: 8 * 1024 * 1024, connectMs: 15000, transferMs: 300}));
    });
    assert.strictEqual(answer.failure, 'timed-out');
    assert.match(answer.error, /^Timeout: Operation timed out/);
  } finally {
    server.close();
  }
});

test('an address that is not http or https is invalid', () => {
  const answer = runHelper({url: 'ftp://127.0.0.1/x'});
  assert.strictEqual(answer.failure, 'invalid');
  assert.match(answer.error, /^Unsupported address: /);
});
