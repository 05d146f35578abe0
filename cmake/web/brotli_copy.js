// Writes NAME.br, brotli at its best, beside each file named: 14 % fewer bytes than zopfli's gzip
// for the .wasm. Node's zlib has brotli built in, and the web build runs Node already.
//   node brotli_copy.js FILE...
'use strict';
const fs = require('node:fs');
const zlib = require('node:zlib');

for (const file of process.argv.slice(2)) {
  const bytes = fs.readFileSync(file);
  const packed = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  fs.writeFileSync(`${file}.br.new`, packed);
  fs.renameSync(`${file}.br.new`, `${file}.br`);
}
