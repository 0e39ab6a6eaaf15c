// Mordavel's service worker: the site of one build, kept whole in a cache
// of its own, so that the game comes up without a network. The build's
// name and its files are written in when the site is made (web_inline.cmake).
// A new build is fetched whole before it takes over, from the next load on;
// its wasm has its own name, so a page never runs with another build's.
'use strict';
const kBuild = '@BUILD@';
const kFiles = JSON.parse('@FILES@');
const kCache = 'mordavel-' + kBuild;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Straight from the site, never from the browser's own cache.
    await cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('mordavel-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The build's own files from its cache, whatever the address asks after
// them (?seed=); anything else from the site.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const path = new URL(request.url).pathname;
  const page = request.mode === 'navigate' && path.endsWith('/index.html');
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(page ? './' : request, {ignoreSearch: true});
    return kept || fetch(request);
  })());
});
