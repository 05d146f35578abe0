// Keeps the app itself (the page, its scripts and the WebAssembly) so that it starts without the
// network; the documents and the relay are always asked of the network, and the screen says
// when they fail. VERSION is the digest of the app's files, written in at build time, so a new
// build is a new worker: it fills a cache of its own, takes over and drops the old one.
'use strict';
const VERSION = '@QZT_WEB_VERSION@';
const CACHE = `qzt-miner-${VERSION}`;
const APP = ['./', 'index.html', 'app.js', 'screen_view.js', 'ticker_motion.js', 'purchase_sheet.js', 'prefs_db.js', 'qzt-miner-web.js', 'qzt-miner-web.wasm',
             'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/maskable-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(APP.map(f => new Request(f, {cache: 'reload'}))))
                        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
                    .then(keys => Promise.all(keys.filter(k => k.startsWith('qzt-miner-') && k !== CACHE)
                                                  .map(k => caches.delete(k))))
                    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  const file = name === '' ? './' : name;
  if (file === null || !APP.includes(file)) return;  // documents and the relay: the network's
  event.respondWith(caches.open(CACHE).then(cache => cache.match(file === './' ? './' : file)
                                                          .then(hit => hit || fetch(event.request))));
});
