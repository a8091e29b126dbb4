// The site's service worker. It keeps every file of one version of the site in the cache and
// serves them from there, so that after one visit the page and every program work with the
// network gone. web/precache.js puts in the list of the files with the hash of each,
// and copies Workbox's runtime beside it. A new version is fetched whole
// into the cache before it may take over; until the page asks it to (SKIP_WAITING, after its
// notice and never during a run), the old version's files keep being served, and the old files
// are dropped only once it has.
importScripts('workbox-core.prod.js', 'workbox-routing.prod.js',
              'workbox-strategies.prod.js', 'workbox-precaching.prod.js');

// Every address of the page, whatever its query string (?program=... and a program's
// variables), is the cached index.html.
workbox.precaching.precacheAndRoute(self.__WB_MANIFEST, {
  directoryIndex: 'index.html',
  ignoreURLParametersMatching: [/.*/],
  cleanURLs: false
});
workbox.precaching.cleanupOutdatedCaches();

self.addEventListener('message', function (event) {
  if (event.data && event.data.type === 'SKIP_WAITING') self.skipWaiting();
});
