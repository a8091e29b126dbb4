// Lighthouse's half of bench/web.sh: the site's performance as Lighthouse (npm, pinned in
// web/package-lock.json) scores it, in Debian's chromium, headless, on both of its profiles
// (mobile: a slow 4G and a 4x slower CPU, simulated; desktop), for index.html and for the link
// of a program (index.html?program=polyval), the site served on 127.0.0.1 by a static server
// of our own twice: compressing what common hosts compress by default (gzip of the HTML,
// scripts, style and manifest; the .wasm and the icons as they are), and compressing nothing.
// Each figure is the median of its runs (each a first visit: Lighthouse empties the cache and
// the storage before it). Also, per page on the mobile profile, the element of the largest
// contentful paint as a PerformanceObserver in the page names it. These are measures, not tests.
//   node bench/lighthouse.mjs SITE
// Environment: LIGHTHOUSE_RUNS (runs of each figure, default 3), LIGHTHOUSE_PAGES,
// LIGHTHOUSE_PROFILES and LIGHTHOUSE_SERVERS (lists, comma-separated, of the pages, profiles and
// servers above to measure: all by default), CHROMIUM (/usr/bin/chromium),
// WEB_BENCH_JSON=FILE to write the figures and every run's as JSON (FILE.lighthouse.json).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const TOP = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(TOP, 'web', 'package.json'));
const { default: lighthouse } = await import(require.resolve('lighthouse'));
const { default: desktopConfig } = await import(require.resolve('lighthouse/core/config/desktop-config.js'));
const chromeLauncher = await import(require.resolve('chrome-launcher'));
const puppeteer = require('puppeteer-core');

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/lighthouse.mjs SITE');
  process.exit(2);
}
const RUNS = +(process.env.LIGHTHOUSE_RUNS || 3);
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FLAGS = ['--headless=new', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--no-default-browser-check'];
if (process.getuid && process.getuid() === 0) FLAGS.push('--no-sandbox');

// The issue's figures of the site before (Lighthouse 12.2.3, served with gzip, medians of 3).
const BEFORE = {
  'index.html, mobile': { performance: 70, lcp: 2.2, cls: 0.981, tbt: 227 },
  'index.html?program=polyval, mobile': { performance: 67, lcp: 2.2, cls: 0.981, tbt: 303 },
  'index.html, desktop': { performance: 78, lcp: 0.5, cls: 0.571, tbt: 0 },
};

// ---- the server ---------------------------------------------------------------------------

// The page tests' static server: with gzip as a static host compresses by default, or without;
// every answer revalidated, so that each run is a first visit.
const harness = require(path.join(TOP, 'tests', 'web', 'browser', 'harness.js'));
const serve = (root, gzip) => harness.serve(root, { gzip, noCache: true });

// ---- figures ------------------------------------------------------------------------------

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[(s.length - 1) >> 1]; };

async function audit(chrome, url, profile) {
  const flags = { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] };
  const result = await lighthouse(url, flags, profile === 'desktop' ? desktopConfig : undefined);
  const lhr = result.lhr;
  const value = (id) => lhr.audits[id] && lhr.audits[id].numericValue;
  if (lhr.runtimeError) throw new Error(`${url}: ${lhr.runtimeError.message}`);
  return {
    performance: Math.round(lhr.categories.performance.score * 100),
    lcp: value('largest-contentful-paint') / 1000,
    fcp: value('first-contentful-paint') / 1000,
    cls: value('cumulative-layout-shift'),
    tbt: value('total-blocking-time'),
    bytes: value('total-byte-weight'),
  };
}

// The largest contentful paint's element, named by the page itself, on a phone's screen.
async function lcpElement(url) {
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args: FLAGS.filter((f) => !/^--headless/.test(f)) });
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 11; moto g power (2022)) Mobile' });
    await page.evaluateOnNewDocument(() => {
      window.lcpSeen = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          const el = e.element;
          const name = !el ? '(removed)' : el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') +
            (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\s+/).join('.') : '');
          window.lcpSeen.push({ name, size: e.size, at: Math.round(e.startTime), text: el ? (el.textContent || '').trim().slice(0, 40) : '' });
        }
      }).observe({ type: 'largest-contentful-paint', buffered: true });
    });
    await page.goto(url, { waitUntil: 'networkidle0' });
    await new Promise((r) => setTimeout(r, 500));
    const seen = await page.evaluate(() => window.lcpSeen);
    return seen[seen.length - 1] || null;
  } finally {
    await browser.close();
  }
}

const only = (name, all) => (process.env[name] ? process.env[name].split(',') : all);
const PAGES = only('LIGHTHOUSE_PAGES', ['index.html', 'index.html?program=polyval']);
const PROFILES = only('LIGHTHOUSE_PROFILES', ['mobile', 'desktop']);
const SERVERS = only('LIGHTHOUSE_SERVERS', ['gzip', 'uncompressed']);
const results = {};
const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM, chromeFlags: FLAGS });
try {
  for (const gzip of SERVERS.map((s) => s === 'gzip')) {
    const server = await serve(path.resolve(site), gzip);
    try {
      // The contenders alternate run after run.
      for (let run = 0; run < RUNS; run++) {
        for (const page of PAGES) {
          for (const profile of PROFILES) {
            const key = `${page}, ${profile}, ${gzip ? 'gzip' : 'uncompressed'}`;
            (results[key] = results[key] || []).push(await audit(chrome, server.url + page, profile));
          }
        }
      }
    } finally {
      await server.close();
    }
  }
} finally {
  await chrome.kill();
}

const lcpElements = {};
{
  const server = await serve(path.resolve(site), true);
  try {
    for (const page of PAGES) lcpElements[page] = await lcpElement(server.url + page);
  } finally {
    await server.close();
  }
}

const figures = {};
for (const [key, runs] of Object.entries(results)) {
  figures[key] = {};
  for (const f of ['performance', 'lcp', 'fcp', 'cls', 'tbt', 'bytes']) figures[key][f] = median(runs.map((r) => r[f]));
}

const pad = (s, n) => String(s).padEnd(n);
const lpad = (s, n) => String(s).padStart(n);
console.log(`6. Lighthouse ${require('lighthouse/package.json').version}, medians of ${RUNS} runs each (first visits);` +
  ' goals (mobile, gzip): performance >= 90, LCP <= 2.5 s, CLS <= 0.05, TBT <= 200 ms; desktop: >= 98, CLS <= 0.05');
console.log(`  ${pad('page, profile, server', 52)} ${lpad('perf.', 6)} ${lpad('LCP', 7)} ${lpad('FCP', 7)} ${lpad('CLS', 7)} ${lpad('TBT', 8)} ${lpad('bytes', 9)}   before (issue 31)`);
for (const [key, f] of Object.entries(figures)) {
  const before = BEFORE[key.replace(/, gzip$/, '')];
  const was = before && key.endsWith('gzip') ? `${before.performance}, ${before.lcp} s, ${before.cls}, ${before.tbt} ms` : '';
  console.log(`  ${pad(key, 52)} ${lpad(f.performance, 6)} ${lpad(f.lcp.toFixed(2) + ' s', 7)} ${lpad(f.fcp.toFixed(2) + ' s', 7)}` +
    ` ${lpad(f.cls.toFixed(3), 7)} ${lpad(Math.round(f.tbt) + ' ms', 8)} ${lpad(Math.round(f.bytes), 9)}   ${was}`);
}
for (const [page, e] of Object.entries(lcpElements)) {
  console.log(`  the largest contentful paint of ${page} (mobile screen): ${e ? `${e.name} at ${e.at} ms, ${e.size} px², "${e.text}"` : 'none seen'}`);
}
if (process.env.WEB_BENCH_JSON) {
  fs.writeFileSync(process.env.WEB_BENCH_JSON + '.lighthouse.json', JSON.stringify({ figures, runs: results, lcpElements }, null, 1));
}
