// Writes the site's service worker, the last step of web/assemble.sh:
//   node web/precache.js SITE
// web/sw.js goes to SITE/sw.js with the list of the site's files and the hash of each put in
// (Workbox's injectManifest), and the four files of Workbox's runtime that it loads are copied
// from node_modules into SITE, so that the worker fetches nothing from outside the site.
// Left out of the list: the worker and its runtime (the browser keeps those with the worker) and
// the WebAssembly written again as scripts (*.wasm.js), which only the page opened from disk
// loads, where no service worker runs.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { injectManifest } = require('workbox-build');

const RUNTIME = ['workbox-core', 'workbox-routing', 'workbox-strategies', 'workbox-precaching'];

async function main() {
  const site = process.argv[2];
  if (!site || process.argv.length !== 3) {
    console.error('usage: node web/precache.js SITE');
    process.exit(2);
  }
  for (const name of RUNTIME) {
    const file = require.resolve(`${name}/build/${name}.prod.js`, { paths: [__dirname] });
    fs.copyFileSync(file, path.join(site, `${name}.prod.js`));
  }
  const { count, size, warnings } = await injectManifest({
    swSrc: path.join(__dirname, 'sw.js'),
    swDest: path.join(site, 'sw.js'),
    globDirectory: site,
    globPatterns: ['**/*'],
    globIgnores: ['sw.js', 'workbox-*.prod.js', '*.wasm.js'],
    maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
  });
  if (warnings.length) {
    console.error(warnings.join('\n'));
    process.exit(1);
  }
  if (process.env.DOSNUM_PRECACHE_TRACE) console.error(`precache: ${count} files, ${size} bytes`);
}

main().catch((err) => {
  console.error(`web/precache.js: ${err && err.stack || err}`);
  process.exit(1);
});
