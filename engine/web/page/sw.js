// The game's files for play without a network. The build writes the cache's
// name: the game's version and a hash of the files below, so a new build's
// worker fetches them all afresh into a cache of its own and deletes the old
// ones once it takes over. Only these files are answered from the cache
// (cache first, no network); everything else (the publisher's ad
// configuration and icons, scenarios) goes to the network as without a worker.
const CACHE = "@BY_CACHE_NAME@";
const FILES = [@BY_CACHED_FILES@];

const scope = new URL(self.registration.scope);
const cachedPath = (url) => {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  return FILES.includes(name) ? name : null;
};

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((name) => new Request(name, {cache: "no-cache"}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("brambleyard-") && n !== CACHE)
          .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const name = cachedPath(new URL(event.request.url));
  if (!name) return;
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(name))
      .then((hit) => hit || fetch(event.request)));
});
