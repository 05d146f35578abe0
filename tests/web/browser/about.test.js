// The page's About panel names the version the build was made from, as the desktop's does: the
// page starts the app through the same session, which gives every front end the version.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {tap, textOf, waitText, openPhone, throughFirstRun} = require('./phone_kit.js');

const version = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'CMakeLists.txt'), 'utf8')
                  .match(/project\(qzt-miner VERSION ([0-9.]+)/)[1];

let phone;
test.before(async () => { phone = await openPhone(); });
test.after(async () => { await phone?.close(); });

test('the About panel shows the version of the build', async () => {
  const {page} = phone;
  await throughFirstRun(page);
  await tap(page, 'HomeAboutButton');
  await waitText(page, 'AboutVersion', /^Version /);
  assert.equal(await textOf(page, 'AboutVersion'), `Version ${version}`);
});
