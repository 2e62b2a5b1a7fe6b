// Keeps a copy of the game in the browser so it starts without a network after the first
// visit. The cache is named after the build (the version is written in when the page is
// assembled), so a new build is fetched whole and the old copy removed.
'use strict';
const CACHE = 'quillfen-@BUILD_VERSION@';
const FILES = ['./', 'index.html', 'quillfen.js', 'quillfen.wasm', 'quillfen.data', 'manifest.webmanifest',
               'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quillfen-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The game's own files come from the cache; the query (?args=...) does not make another copy.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
