// The game's service worker: it keeps one version of the game (the page, its script, module,
// content, manifest and icons) in the browser's cache storage, so that a visited game starts,
// plays and saves with the network off.
//  - Installed, it stores every file of its version (tools/web/make_site.mjs writes the list in)
//    and takes over at once; activated, it lets go of the caches of older versions.
//  - The page itself is asked of the network first, so that a new version is taken at the next
//    start, and from the cache when the network does not answer.
//  - Every other file of the game carries its content's hash in its name: the cache answers for
//    it, and a page of one version only ever names files of that version, so two versions' files
//    never mix.
const VERSION = "dev" /*VERSION*/;
const FILES = [] /*FILES*/;
const CACHE = "fernlock-" + VERSION;
const PAGE = "./";

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's own cache for the page, which may hold an older one.
    await cache.add(new Request(PAGE, { cache: "reload" }));
    await cache.addAll(FILES);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith("fernlock-") && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(fetch(request).catch(async () => {
      const page = await caches.match(PAGE, { cacheName: CACHE });
      return page || Response.error();
    }));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then((hit) => hit || fetch(request)));
});
