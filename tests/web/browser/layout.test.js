// The page holds still while it loads: the layout shifts that chromium reports (a
// PerformanceObserver of 'layout-shift', buffered, set before the page's scripts) from the first
// paint to the page ready (its files listed; with ?program=, the program's first prompt), summed
// as the cumulative layout shift counts them, at a phone's size and a desktop's, in Ukrainian
// and in English. The network is slowed so that the page paints before its scripts have run,
// as it does on a phone.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const LIMIT = 0.05;
const SIZES = [
  { name: 'phone', width: 360, height: 640, deviceScaleFactor: 3, mobile: true },
  { name: 'desktop', width: 1350, height: 940, deviceScaleFactor: 1, mobile: false },
];

const shared = h.fakeSiteForTests(test);

async function shifts(query, size, lang) {
  const context = await shared.env.browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  // About 1.6 Mbit/s with 40 ms of latency: the first paint comes before the scripts.
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 200000, uploadThroughput: 100000 });
  await page.setViewport(size);
  await page.evaluateOnNewDocument((langs) => {
    Object.defineProperty(navigator, 'languages', { get: () => langs });
    Object.defineProperty(navigator, 'language', { get: () => langs[0] });
    window.layoutShifts = [];
    window.firstPaint = false;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.hadRecentInput) continue;
        window.layoutShifts.push({
          value: e.value,
          what: e.sources.map((s) => (s.node ? s.node.id || s.node.className || s.node.nodeName : '?')).join(', '),
        });
      }
    }).observe({ type: 'layout-shift', buffered: true });
    new PerformanceObserver(() => { window.firstPaint = true; }).observe({ type: 'paint', buffered: true });
  }, lang === 'uk' ? ['uk-UA', 'uk'] : ['en-US', 'en']);
  await page.goto(shared.server.url + 'index.html' + query);
  await page.waitForSelector('#file-list li');
  if (query) await h.waitPrompts(page, 1);
  else await page.waitForFunction(() => document.getElementById('run-status').textContent !== '');
  // Two frames more, so that what the last change moved is reported.
  const seen = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>
    resolve({ shifts: window.layoutShifts, painted: window.firstPaint, lang: document.documentElement.lang })))));
  await context.close();
  return seen;
}

test('no layout shift worth counting while the page loads and the program starts', async (t) => {
  for (const query of ['', '?program=polyval']) {
    for (const size of SIZES) {
      for (const lang of ['uk', 'en']) {
        await t.test(`index.html${query}, ${size.name}, ${lang}`, async () => {
          const seen = await shifts(query, size, lang);
          assert.equal(seen.lang, lang);
          assert.ok(seen.painted);
          const sum = seen.shifts.reduce((a, s) => a + s.value, 0);
          assert.ok(sum <= LIMIT, `layout shifts ${sum.toFixed(3)}: ${JSON.stringify(seen.shifts)}`);
        });
      }
    }
  }
});
