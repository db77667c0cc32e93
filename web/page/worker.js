// The page's service worker (written into sw.js by web/site_worker.py, after
// `site`: the version, a digest of the files and their names). It keeps the
// site's own files, so that after one visit the page opens with no network,
// and answers the page from them. A new site is installed beside the one in
// use and waits: the page takes it only when its owner asks, never by itself.
const cache_name = `zova3-${site.version}-${site.digest}`;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cache_name)
      .then((cache) => cache.addAll(site.files.map((name) => new Request(name, { cache: 'reload' }))))
  );
});

// The site in use is the only one kept.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((n) => n.startsWith('zova3-') && n !== cache_name).map((n) => caches.delete(n)))
      )
  );
});

// The page's "reload with the new version", sent only when no write runs.
self.addEventListener('message', (event) => {
  if (event.data === 'take-new-version') self.skipWaiting();
});

// The site's files from the cache, whatever the network does; anything else
// (there is nothing else the page asks for) from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(cache_name).then(async (cache) => {
      const kept =
        (await cache.match(request, { ignoreSearch: true })) ||
        (request.mode === 'navigate' ? await cache.match('./') : undefined);
      return kept || fetch(request);
    })
  );
});
