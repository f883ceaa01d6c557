// Keeps the whole site in a cache named by the build, so the game starts without a network.
// The build writes its version into the next line: a new build is a new worker, found by the
// browser's update check even where the server lets the old files be cached.
const VERSION = "dev";
const CACHE = "dalang-" + VERSION;
importScripts("game_files.js");  // the build of the game this browser runs, as the page picks it
const FILES = ["./", "index.html", "app.js", "a11y.js", "loader.js", "game_files.js", self.DALANG_GAME.code,
               self.DALANG_GAME.wasm, self.DALANG_GAME.data, "version.js",
               "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", "icon-maskable-512.png",
               "load_bg.svg"];

// Every file fresh from the server, past the browser's HTTP cache.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
    // The first worker takes the page at once; a later one waits until the player says so.
    .then(() => { if (!self.registration.active) return self.skipWaiting(); }));
});

self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("dalang-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The cache first: the site's files change only with a new build, which brings a new cache.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE).then((c) => c.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request))));
});
