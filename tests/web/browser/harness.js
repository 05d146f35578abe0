// What the browser tests share: Debian's chromium started headless on a fresh profile, and the
// page folders served on 127.0.0.1 (a static server here, or qzt-partners for the app).
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {spawn} = require('node:child_process');
const puppeteer = require('puppeteer-core');

function chromiumPath() {
  if (process.env.QZT_CHROMIUM) return process.env.QZT_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('chromium not found: install Debian\'s chromium or set QZT_CHROMIUM');
}

// A browser on `profile` (a fresh folder unless given, so a restart can reuse one), with `extra`
// switches.
async function launch(profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-chromium-')), extra = []) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, ...extra];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  const browser = await puppeteer.launch({executablePath: chromiumPath(), args, headless: true,
                                          userDataDir: profile, protocolTimeout: 120000});
  return {browser, profile};
}

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm'};

// Serves `folder` at http://127.0.0.1:PORT/; resolves to {origin, close}.
function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = path.join(folder, name || 'index.html');
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('404 Not Found\n');
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise(done => server.close(done)),
  })));
}

// qzt-partners over plain http on a free port, serving the app's folder at /; resolves to
// {origin, state, stop}.
function partners(args = []) {
  const state = fs.mkdtempSync(path.join(os.tmpdir(), 'qzt-partners-'));
  const child = spawn(process.env.QZT_PARTNERS, ['--http', '--port', '0', '--state', state, '--quiet',
                                                 '--web', process.env.QZT_WEB_DIR, '--exit-with-stdin', ...args],
                      {stdio: ['pipe', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('exit', code => reject(new Error(`qzt-partners ended with ${code}`)));
    child.stdout.on('data', chunk => {
      out += chunk;
      const m = /listening on (\S+)/.exec(out);
      if (m) resolve({origin: m[1], state, stop: () => { child.stdin.end(); return new Promise(r => child.on('exit', r)); }});
    });
  });
}

module.exports = {launch, serve, partners};
