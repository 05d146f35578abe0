// `tools/run web` as a person starts it: on loopback alone by default, and with --listen over
// https with the partner's CA, printing where to open it and which CA a phone must trust. The
// browser here trusts the partner's server certificate by its key, as a phone that installed the
// CA trusts it, and the app starts in a secure context on that https origin.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const {spawn} = require('node:child_process');
const {launch} = require('./harness.js');

const runWeb = path.join(__dirname, '..', '..', '..', 'tools', 'run-web');

// Starts tools/run-web with `args` on the built app; resolves once it has printed its
// instructions, to {text, stop}.
function start(args, state) {
  const child = spawn(runWeb, args, {stdio: ['ignore', 'pipe', 'inherit'],
                                     env: {...process.env, QZT_NO_BUILD: '1', XDG_STATE_HOME: state}});
  const ended = new Promise(done => child.on('exit', done));
  return new Promise((resolve, reject) => {
    let text = '';
    child.on('exit', code => reject(new Error(`tools/run web ended with ${code}: ${text}`)));
    child.stdout.on('data', chunk => {
      text += chunk;
      if (text.includes('Ctrl-C stops it.')) resolve({text, stop: () => { child.kill('SIGTERM'); return ended; }});
    });
  });
}

const accepts = (host, port) => new Promise(done => {
  const socket = net.connect({host, port}, () => { socket.destroy(); done(true); });
  socket.on('error', () => done(false));
});

test('by default it serves plain http on loopback and refuses other addresses', async () => {
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-run-web-'));
  const run = await start([], state);
  try {
    const base = /served at (http:\/\/127\.0\.0\.1:(\d+))\//.exec(run.text);
    assert.ok(base, run.text);
    assert.match(run.text, /--listen 0\.0\.0\.0/);
    assert.equal(await accepts('127.0.0.1', Number(base[2])), true);
    assert.equal(await accepts('127.0.0.2', Number(base[2])), false);
  } finally {
    await run.stop();
  }
});

// `tools/run` on a machine without a display (a server, a container, an SSH session) serves the
// web app as `tools/run web` does, and says so first.
test('tools/run without a display serves the web app and says so', async () => {
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-run-web-'));
  const env = {...process.env, QZT_NO_BUILD: '1', XDG_STATE_HOME: state};
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(path.join(__dirname, '..', '..', '..', 'tools', 'run'), [], {stdio: ['ignore', 'pipe', 'inherit'], env});
  const ended = new Promise(done => child.on('exit', done));
  try {
    const text = await new Promise((resolve, reject) => {
      let out = '';
      child.on('exit', code => reject(new Error(`tools/run ended with ${code}: ${out}`)));
      child.stdout.on('data', chunk => {
        out += chunk;
        if (out.includes('Ctrl-C stops it.')) resolve(out);
      });
    });
    const said = /^No display here: the app is served at http:\/\/127\.0\.0\.1:(\d+)\/ — open it in a browser \(or on a phone: tools\/run web --listen 0\.0\.0\.0\)$/m.exec(text);
    assert.ok(said, text);
    assert.equal(await accepts('127.0.0.1', Number(said[1])), true);
  } finally {
    child.kill('SIGTERM');
    await ended;
  }
});

test('--listen 0.0.0.0 serves https with the partner\'s CA, and the app starts on it', async () => {
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-run-web-'));
  const run = await start(['--listen', '0.0.0.0'], state);
  let browser;
  try {
    const local = /on this machine: +(https:\/\/127\.0\.0\.1:(\d+))\//.exec(run.text);
    assert.ok(local, run.text);
    const ca = path.join(state, 'qzt-miner', 'partners', 'ca.pem');
    assert.ok(run.text.includes(`\n  ${ca}\n`), run.text);
    assert.match(run.text, /on the network: +(https:\/\/\S+\/|\(none)/);
    // Bound to every address: another address of this machine reaches it too.
    assert.equal(await accepts('127.0.0.2', Number(local[2])), true);

    // The server's certificate comes from the CA printed; the browser trusts its key.
    const server = new crypto.X509Certificate(fs.readFileSync(path.join(state, 'qzt-miner', 'partners', 'server.pem')));
    assert.ok(server.verify(new crypto.X509Certificate(fs.readFileSync(ca)).publicKey));
    const spki = crypto.createHash('sha256').update(server.publicKey.export({type: 'spki', format: 'der'})).digest('base64');
    ({browser} = await launch(undefined, [`--ignore-certificate-errors-spki-list=${spki}`]));
    const page = await browser.newPage();
    await page.goto(`${local[1]}/`);
    await page.waitForFunction(() => window.qztStats?.frames > 0, {timeout: 20000});
    assert.deepEqual(await page.evaluate(() => [location.protocol, isSecureContext]), ['https:', true]);
  } finally {
    await browser?.close();
    await run.stop();
  }
});
