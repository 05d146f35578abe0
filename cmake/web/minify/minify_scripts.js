// Minifies the page's scripts in place: terser drops comments and white space and shortens local
// names (the global names the scripts share stay), about half of each script's bytes as brotli:
// 9 KiB less for a slow phone to fetch before the app starts. Without terser installed here
// (`npm ci` in this folder) the scripts stay as they are, and it says so.
//   node minify_scripts.js FILE...
'use strict';
const fs = require('node:fs');
const path = require('node:path');

let terser;
try {
  terser = require(path.join(__dirname, 'node_modules/terser'));
} catch (e) {
  console.log(`page scripts not minified (no terser: npm ci in ${__dirname})`);
  process.exit(0);
}

(async () => {
  for (const file of process.argv.slice(2)) {
    const result = await terser.minify(fs.readFileSync(file, 'utf8'), {ecma: 2020, compress: true, mangle: true});
    fs.writeFileSync(`${file}.min`, result.code);
    fs.renameSync(`${file}.min`, file);
  }
})().catch(e => {
  console.error(`minifying the page's scripts: ${e.message}`);
  process.exit(1);
});
