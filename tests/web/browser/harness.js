// What the page's browser tests share: the site assembled into a temporary folder, a static
// server on 127.0.0.1 that records every request, Debian's chromium headless through
// puppeteer-core, and ways to type into the terminal and read it back.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const TOP = path.resolve(__dirname, '../../..');
const WEB = path.join(TOP, 'web');
const PROGRAMS = ['tabgraph', 'polyval', 'exprval', 'matcount'];
const CHROMIUM = process.env.DOSNUM_CHROMIUM || '/usr/bin/chromium';
// Generous limits for a shared, noisy machine: a wait ends early when its condition holds.
const WAIT_MS = 60000;

const made = [];

// What the running program waits for, read in the page: 'line', 'key', 'window', 'ended' or
// 'busy'. Passed to page.evaluate or waitForFunction as it is.
function programState() {
  const s = window.dosnumPage.session();
  if (!s) return 'busy';
  if (s.ended) return 'ended';
  if (window.dosnumPage.graph.waiting) return 'window';
  const l = s.ldisc;
  if (l.pendingRead || l.pendingWait) return l.echoing() ? 'line' : 'key';
  return 'busy';
}

function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}

// Removes every temporary folder made so far (sites, profiles, modules, uploads).
function cleanup() {
  for (const dir of made.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

// A folder of four copies of the fake program, named as the real modules are, each with a
// .wasm beside it as theirs (an empty module, which the fake program leaves alone).
function fakeModules() {
  const dir = tempDir('dosnum-fake-modules-');
  const source = fs.readFileSync(path.join(__dirname, 'fake_program.js'));
  for (const p of PROGRAMS) {
    fs.writeFileSync(path.join(dir, p + '.js'), source);
    fs.writeFileSync(path.join(dir, p + '.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  }
  return dir;
}

function assemble(modulesDir, zip) {
  const out = path.join(tempDir('dosnum-site-'), 'site');
  const args = [modulesDir, out];
  if (zip) args.push(zip);
  execFileSync(path.join(WEB, 'assemble.sh'), args, { stdio: ['ignore', 'inherit', 'inherit'] });
  return out;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};
// What a static host compresses by default (Apache, IIS): text, not the WebAssembly or images.
const COMPRESSED = new Set(['.html', '.js', '.css', '.webmanifest']);

// Serves root on 127.0.0.1 at a free port; every request's path is kept in requests. Options:
// gzip, text compressed for a client that takes it, as such a host does; noCache, every answer
// revalidated (Cache-Control: no-cache), as the benchmarks want for first visits.
function serve(root, options = {}) {
  const requests = [];
  const compressed = new Map();
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root + path.sep) && file !== root) {
      res.writeHead(403).end();
      return;
    }
    const target = url.pathname.endsWith('/') ? path.join(file, 'index.html') : file;
    fs.readFile(target, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const ext = path.extname(target);
      const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream' };
      if (options.noCache) headers['Cache-Control'] = 'no-cache';
      if (options.gzip && COMPRESSED.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        if (!compressed.has(target)) compressed.set(target, zlib.gzipSync(data, { level: 6 }));
        data = compressed.get(target);
        headers['Content-Encoding'] = 'gzip';
        headers.Vary = 'Accept-Encoding';
      }
      headers['Content-Length'] = data.length;
      res.writeHead(200, headers);
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => {
          server.closeAllConnections();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}

function puppeteer() {
  return require(path.join(WEB, 'node_modules', 'puppeteer-core'));
}

async function launch(profile) {
  const userDataDir = profile || tempDir('dosnum-chromium-');
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', '--disable-default-apps', '--no-default-browser-check',
    '--window-size=1400,1100',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer().launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir,
    args,
    defaultViewport: { width: 1400, height: 1100 },
  });
  // Every request any page of this browser makes, whatever its scheme.
  const requests = [];
  browser.on('targetcreated', async (target) => {
    const page = await target.page().catch(() => null);
    if (page) page.on('request', (r) => requests.push(r.url()));
  });
  return { browser, requests, userDataDir };
}

async function newPage(env, languages) {
  const page = await env.browser.newPage();
  page.on('request', (r) => env.requests.push(r.url()));
  page.on('pageerror', (err) => { (env.errors = env.errors || []).push(String(err)); });
  if (languages) {
    await page.evaluateOnNewDocument((langs) => {
      Object.defineProperty(navigator, 'languages', { get: () => langs });
      Object.defineProperty(navigator, 'language', { get: () => langs[0] });
    }, languages);
  }
  return page;
}

// The terminal's text as a screen reader gets it: xterm.js's accessibility tree.
function screenText(page) {
  return page.evaluate(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    return tree ? Array.from(tree.children, (row) => row.textContent.replace(/\u00a0/g, ' ')).join('\n') : '';
  });
}

// The whole buffer, scrollback included, through xterm.js's buffer API; a line the terminal
// wrapped (a narrow one, on a phone) is one line again.
function bufferText(page) {
  return page.evaluate(() => {
    const buf = window.dosnumPage.term.buffer.active;
    const lines = [];
    for (let i = 0; i < buf.length; i++) {
      const line = buf.getLine(i);
      const text = line.translateToString(!(i + 1 < buf.length && buf.getLine(i + 1).isWrapped));
      if (line.isWrapped && lines.length) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    return lines.join('\n').replace(/\n+$/, '');
  });
}

async function waitFor(what, check) {
  const until = Date.now() + WAIT_MS;
  let last;
  for (;;) {
    last = await check();
    if (last.ok) return last.value;
    if (Date.now() > until) throw new Error(`gave up waiting for ${what}; last seen:\n${last.seen}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits until the screen-reader text matches pattern; gives that text.
function waitScreen(page, pattern, read = screenText) {
  return waitFor(String(pattern), async () => {
    const text = await read(page);
    return { ok: pattern.test(text), value: text, seen: text };
  });
}

// Counts of a pattern in the buffer, waited until at least n.
function waitCount(page, pattern, n) {
  return waitFor(`${n} × ${pattern}`, async () => {
    const text = await bufferText(page);
    const count = (text.match(new RegExp(pattern.source, pattern.flags.replace('g', '') + 'g')) || []).length;
    return { ok: count >= n, value: text, seen: text };
  });
}

async function focusTerminal(page) {
  await page.waitForSelector('.xterm-helper-textarea');
  await page.focus('.xterm-helper-textarea');
}

async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// The fake program's prompts ("? " at the start of a line), waited until there are n.
function waitPrompts(page, n) {
  return waitCount(page, /^\?/m, n);
}

// A command typed at the fake program's prompt; with promptsBefore, the prompt after it awaited.
async function command(page, text, promptsBefore) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  if (promptsBefore !== undefined) await waitPrompts(page, promptsBefore + 1);
}

// Until the program has put the terminal in key mode.
function waitKeyMode(page) {
  return waitFor('key mode', async () => ({
    ok: await page.evaluate(() => !window.dosnumPage.session().ldisc.echoing()), seen: 'echoing',
  }));
}

// The file list as {name: {size, bytes}}, the bytes fetched from each download link. A list
// drawn again meanwhile (its old links revoked) is read again.
async function fileList(page) {
  for (let attempt = 0; ; attempt++) {
    try {
      return await page.evaluate(async () => {
        const out = {};
        for (const a of document.querySelectorAll('#file-list a.file-link')) {
          const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
          out[a.download] = { size: a.parentElement.querySelector('.file-size').textContent, bytes: Array.from(bytes) };
        }
        return out;
      });
    } catch (err) {
      if (attempt >= 20 || !/Failed to fetch/.test(String(err))) throw err;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

function outsideSite(requests, base) {
  return requests.filter((u) => !u.startsWith(base) && !u.startsWith('blob:') && !u.startsWith('data:'));
}

function realModulesDir() {
  const dir = process.env.DOSNUM_WEB_MODULES || process.argv[2];
  if (!dir) return null;
  return PROGRAMS.every((p) => fs.existsSync(path.join(dir, p + '.js'))) ? dir : null;
}

// The stand-in program's site, served, and chromium, for a test file's tests: made before the
// first test and closed after the last. The returned object gets server and env then.
function fakeSiteForTests(test) {
  const shared = { server: null, env: null };
  test.before(async () => {
    shared.server = await serve(assemble(fakeModules()));
    shared.env = await launch();
  });
  test.after(async () => {
    if (shared.env) await shared.env.browser.close();
    if (shared.server) await shared.server.close();
    cleanup();
  });
  return shared;
}

module.exports = {
  programState, TOP, WEB, PROGRAMS, tempDir, cleanup, fakeModules, assemble, serve, launch, newPage, screenText,
  bufferText, waitScreen, waitCount, waitPrompts, waitKeyMode, waitFor, focusTerminal, ctrl, command, fileList,
  outsideSite, realModulesDir, fakeSiteForTests,
};
