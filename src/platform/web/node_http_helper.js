// Runs the HTTP requests of a headless run of the web build under Node (web_http.js starts it
// and waits for it): reads {requests, maxBytes, connectMs, transferMs} from standard input,
// writes the answers as JSON, in the order they completed. The error texts are worded as the
// native client's.
'use strict';
const fs = require('fs');

let job = null;  // what web_http.js asked for, read at the start of main()
const answers = [];
const cas = new Map();

function caOf(file) {
  if (!file) return undefined;
  if (!cas.has(file)) {
    // The partner's CA beside the system's, as the native client trusts both.
    cas.set(file, [...require('tls').rootCertificates, fs.readFileSync(file, 'utf8')]);
  }
  return cas.get(file);
}

// Why a request failed, as the native client says it: its error text and its failure's name
// (platform::http_failure_name).
function describe(error, url, ms, received) {
  const code = error && error.code;
  const host = url.hostname.replace(/^\[|\]$/g, '');
  const port = url.port || (url.protocol === 'https:' ? '443' : '80');
  switch (code) {
    case 'ECONNREFUSED':
      return {failure: 'unreachable',
              error: `Connection refused: Failed to connect to ${host} port ${port} after ${ms} ms: Couldn't connect to server`};
    case 'ENOTFOUND': case 'EAI_AGAIN': case 'EAI_FAIL':
      return {failure: 'unreachable', error: `Cannot resolve host ${host}`};
    case 'QZT_CONNECT_TIMEOUT':
      return {failure: 'timed-out', error: `Timeout: Connection timed out after ${ms} milliseconds`};
    case 'QZT_TRANSFER_TIMEOUT':
      return {failure: 'timed-out',
              error: `Timeout: Operation timed out after ${ms} milliseconds with ${received} bytes received`};
    case 'ECONNRESET': case 'EPIPE':
      return {failure: 'dropped', error: received > 0 ? `Connection lost: Recv failure: Connection reset by peer`
                                                      : `No answer: Recv failure: Connection reset by peer`};
    case 'QZT_CLOSED':
      return {failure: 'dropped', error: received > 0 ? `Incomplete answer: transfer closed with outstanding read data remaining`
                                                      : `No answer: Empty reply from server`};
    default:
      // Node's names of a certificate it cannot verify; most say CERT, a few do not.
      if (code && /CERT|SSL|TLS|HOSTNAME|LEAF_SIGNATURE|INVALID_CA|PATH_LENGTH|INVALID_PURPOSE/.test(code)) {
        return {failure: 'untrusted', error: `SSL certificate problem: ${error.message}`};
      }
      return {failure: 'unreachable',
              error: `Cannot connect: Failed to connect to ${host} port ${port} after ${ms} ms: ${error ? error.message : 'unknown'}`};
  }
}

function run(request, url, redirects, started) {
  return new Promise(resolve => {
    const lib = url.protocol === 'https:' ? require('https') : require('http');
    const body = Buffer.from(request.body, 'base64');
    const headers = {'User-Agent': 'qzt-miner/0.1', 'Accept': '*/*'};
    if (request.method === 'POST') {
      headers['Content-Type'] = 'application/x-www-form-urlencoded';
      headers['Content-Length'] = String(body.length);
    }
    let received = 0;
    let settled = false;
    const end = answer => {
      if (settled) return;
      settled = true;
      clearTimeout(transferTimer);
      clearTimeout(connectTimer);
      resolve(answer);
    };
    const fail = error => end({id: request.id, status: 0, success: 0, body: '',
                               ...describe(error, url, Date.now() - started, received)});
    const req = lib.request(url, {method: request.method, headers, ca: caOf(request.ca), minVersion: 'TLSv1.2'});
    const connectTimer = setTimeout(() => { req.destroy(); fail({code: 'QZT_CONNECT_TIMEOUT'}); },
                                    Math.max(0, job.connectMs - (Date.now() - started)));
    const transferTimer = setTimeout(() => { req.destroy(); fail({code: 'QZT_TRANSFER_TIMEOUT'}); },
                                     Math.max(0, job.transferMs - (Date.now() - started)));
    req.on('socket', socket => socket.on(url.protocol === 'https:' ? 'secureConnect' : 'connect',
                                         () => clearTimeout(connectTimer)));
    req.on('error', fail);
    req.on('response', response => {
      clearTimeout(connectTimer);
      const status = response.statusCode;
      const location = response.headers.location;
      if (status >= 300 && status < 400 && location && request.method === 'GET') {
        response.resume();
        const next = new URL(location, url);
        if (redirects >= 5) {
          return end({id: request.id, status, success: 0, body: '', failure: 'redirect-refused',
                      error: `Too many redirects: Maximum (5) redirects followed`});
        }
        if (next.protocol !== 'https:' && (url.protocol === 'https:' || next.protocol !== 'http:')) {
          return end({id: request.id, status, success: 0, body: '', failure: 'redirect-refused',
                      error: `Redirect refused: Protocol "${next.protocol.replace(':', '')}" not supported or disabled in libcurl`});
        }
        settled = true;
        clearTimeout(transferTimer);
        return resolve(run(request, next, redirects + 1, started));
      }
      const chunks = [];
      response.on('data', chunk => {
        received += chunk.length;
        if (received > job.maxBytes) {
          req.destroy();
          end({id: request.id, status, success: 0, body: '', failure: 'too-large',
               error: 'Document too large: larger than 8 MiB (8388608 bytes)'});
          return;
        }
        chunks.push(chunk);
      });
      response.on('aborted', () => fail({code: 'QZT_CLOSED'}));
      response.on('error', fail);
      response.on('end', () => {
        const success = status > 0 && status < 400;
        const line = `HTTP/${response.httpVersion} ${status} ${response.statusMessage || ''}`.trimEnd();
        end({id: request.id, status, success: success ? 1 : 0, failure: success ? 'none' : 'status',
             body: Buffer.concat(chunks).toString('base64'), error: success ? '' : line});
      });
    });
    req.end(request.method === 'POST' ? body : undefined);
  });
}

function main() {
  job = JSON.parse(fs.readFileSync(0, 'utf8'));
  Promise.all(job.requests.map(request => {
    let url;
    try {
      url = new URL(request.url);
      if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new Error('scheme');
    } catch (e) {
      const answer = {id: request.id, status: 0, success: 0, body: '', failure: 'invalid',
                      error: `Unsupported address: URL rejected: Malformed input to a URL function`};
      answers.push(answer);
      return answer;
    }
    return run(request, url, 0, Date.now()).then(answer => answers.push(answer));
  })).then(() => process.stdout.write(JSON.stringify(answers)));
}

if (require.main === module) main();
else module.exports = {describe};
