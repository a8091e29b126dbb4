// The page as an installed app, in headless chromium served on 127.0.0.1 (a secure context, as
// https is): Chromium finds no installability error; the second visit is served by the service
// worker; after one visit every program reaches its first question with the server stopped and
// the HTTP cache cleared; a new build is taken whole, after its notice and never during a run;
// over plain http elsewhere no worker, and a line that says why; all files go out as one zip
// and come back in; and no Content-Security-Policy violation in a whole run of each program.
// The programs are the real ones where MODULES_DIR (the first argument or DOSNUM_WEB_MODULES)
// is given, else the stand-in behind each name.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

const real = h.realModulesDir();
const fake = h.fakeModules();

let env;
const servers = [];

test.before(async () => {
  env = await h.launch();
});

test.after(async () => {
  if (env) await env.browser.close();
  for (const server of servers) await server.close().catch(() => {});
  h.cleanup();
});

async function serve(site) {
  const server = await h.serve(site);
  servers.push(server);
  return server;
}

// The list of files the service worker keeps, with their hashes, as web/precache.js wrote it.
function precached(site) {
  const sw = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return JSON.parse(/precacheAndRoute\((\[[^\]]*\])/.exec(sw)[1]);
}

// A browser context of its own (its own storage, caches and workers) with a page in it, every
// Content-Security-Policy violation of its documents kept in window.cspViolations.
async function contextPage() {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (err) => { (env.errors = env.errors || []).push(String(err)); });
  await page.evaluateOnNewDocument(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.cspViolations.push(`${e.violatedDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`);
    });
  });
  return { context, page };
}

// Until the program asks for a line or a key.
function waitQuestion(page) {
  return h.waitFor('a question', async () => {
    const s = await page.evaluate(h.programState);
    return { ok: s === 'line' || s === 'key', value: s, seen: s };
  });
}

// Until the service worker is active and this page's registration has no update in progress.
function waitWorker(page) {
  return h.waitFor('an active service worker', async () => {
    const s = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.active ? r.active.state : 'none';
    });
    return { ok: s === 'activated', value: s, seen: s };
  });
}

test('the installed app: no installability error, a manifest that parses, the icons it names', async () => {
  const site = h.assemble(fake);
  const server = await serve(site);
  // The default context of a browser of its own: an app cannot be installed from incognito.
  const own = await h.launch();
  const page = await own.browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.cspViolations.push(e.violatedDirective));
  });
  await page.goto(server.url + 'index.html?program=polyval');
  await waitQuestion(page);
  await waitWorker(page);
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.display, 'standalone');
  assert.deepEqual(data.icons.map((i) => i.sizes).sort(), ['192x192', '192x192', '512x512', '512x512']);
  for (const icon of data.icons) {
    const png = fs.readFileSync(path.join(site, icon.src));
    // A PNG whose header gives the size it is listed with.
    assert.equal(png.toString('latin1', 1, 4), 'PNG');
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
  }
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
  await own.browser.close();
  await server.close();
});

test('a second visit is served by the service worker', async () => {
  const site = h.assemble(fake);
  const server = await serve(site);
  const { context, page } = await contextPage();
  await page.goto(server.url + 'index.html?program=polyval');
  await waitQuestion(page);
  await waitWorker(page);
  // Not before the first question: the worker was registered after it.
  const first = server.requests.slice();
  assert.ok(first.indexOf('/sw.js') > first.indexOf('/polyval.js'));
  const asked = server.requests.length;
  const second = await context.newPage();
  const responses = [];
  second.on('response', (r) => responses.push({ url: r.url(), worker: r.fromServiceWorker() }));
  await second.goto(server.url + 'index.html?program=exprval&TABGRAPH_OUTPUT=symbols');
  await waitQuestion(second);
  assert.ok(await second.evaluate(() => !!navigator.serviceWorker.controller));
  const fromSite = responses.filter((r) => r.url.startsWith(server.url));
  assert.ok(fromSite.some((r) => /\/exprval\.js$/.test(r.url)));
  assert.deepEqual(fromSite.filter((r) => !r.worker), []);
  // The server saw at most the browser's check of the worker for an update.
  assert.deepEqual(server.requests.slice(asked).filter((u) => !/^\/(sw|workbox-[a-z]+\.prod)\.js$/.test(u)), []);
  await context.close();
  await server.close();
});

test('offline after one visit: every program to its first question, under every address', async () => {
  const site = h.assemble(real || fake);
  const server = await serve(site);
  const { context, page } = await contextPage();
  await page.goto(server.url + 'index.html');
  await page.waitForSelector('#file-list li');
  await waitWorker(page);
  await server.close();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.clearBrowserCache');
  await page.setOfflineMode(true);
  for (const address of ['index.html?program=tabgraph', '?program=polyval', 'index.html?program=exprval&x=1',
                         '?TABGRAPH_OUTPUT=symbols&program=tabgraph', 'index.html?program=matcount']) {
    await page.goto(server.url + address);
    assert.equal(await waitQuestion(page), 'line', address);
    const name = new URLSearchParams(address.replace(/^[^?]*/, '')).get('program');
    assert.equal(await page.evaluate(() => window.dosnumPage.session().name), name);
    // The examples, from IndexedDB as before.
    await page.waitForSelector('#file-list li[data-name="zad4.dat"]');
  }
  // The page without a program, and a file of the site.
  await page.goto(server.url);
  await page.waitForSelector('#program-tabgraph');
  assert.equal(await page.evaluate(async () => (await fetch('input.txt')).status), 200);
  assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
  await context.close();
});

test('a new build is taken whole, after its notice, and never during a run', async () => {
  // Build B: the stand-in polyval says so.
  const modulesB = h.tempDir('dosnum-modules-b-');
  for (const p of h.PROGRAMS) fs.copyFileSync(path.join(fake, p + '.js'), path.join(modulesB, p + '.js'));
  const polyval = path.join(modulesB, 'polyval.js');
  fs.writeFileSync(polyval, fs.readFileSync(polyval, 'utf8').replace("out('fake ' + name + '\\n');", "out('fake ' + name + ' of build B\\n');"));
  const siteA = h.assemble(fake);
  const siteB = h.assemble(modulesB);
  const live = path.join(h.tempDir('dosnum-live-'), 'site');
  fs.cpSync(siteA, live, { recursive: true });
  const server = await serve(live);
  const { context, page } = await contextPage();
  await page.goto(server.url + 'index.html?program=polyval');
  await h.waitPrompts(page, 1);
  await waitWorker(page);
  // The second visit runs build A, and is in the middle of a run when B is published.
  await page.reload();
  await h.waitPrompts(page, 1);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
  assert.doesNotMatch(await h.bufferText(page), /build B/);
  fs.rmSync(live, { recursive: true });
  fs.cpSync(siteB, live, { recursive: true });
  await page.evaluate(() => { window.sameDocument = true; });
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForSelector('#app-notice:not([hidden]) button[data-action="reload"]');
  await page.click('#app-notice button[data-action="reload"]');
  // The run goes on: the reload waits for its end.
  await new Promise((r) => setTimeout(r, 1000));
  assert.ok(await page.evaluate(() => window.sameDocument));
  assert.equal(await page.evaluate(h.programState), 'line');
  assert.match(await page.$eval('#app-notice', (e) => e.textContent), /polyval/);
  await h.focusTerminal(page);
  await h.command(page, 'echo still running', 1);
  await h.waitScreen(page, /got 13 bytes: \[still running\]/);
  const reloaded = page.waitForNavigation();
  await h.command(page, 'exit 0');
  await reloaded;
  await h.waitPrompts(page, 1);
  assert.ok(await page.evaluate(() => !window.sameDocument));
  assert.match(await h.bufferText(page), /^fake polyval of build B$/m);
  // Every file the worker serves is build B's, and nothing of A is left in its caches.
  const listB = precached(siteB);
  const listA = precached(siteA);
  assert.notDeepEqual(listA.find((e) => e.url === 'polyval.js'), listB.find((e) => e.url === 'polyval.js'));
  const served = await page.evaluate(async (urls) => {
    const out = {};
    for (const url of urls) out[url] = Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer()));
    return out;
  }, listB.map((e) => e.url));
  for (const e of listB) assert.ok(Buffer.from(served[e.url]).equals(fs.readFileSync(path.join(siteB, e.url))), e.url);
  const cached = await page.evaluate(async () => {
    const out = [];
    for (const name of await caches.keys()) {
      for (const req of await (await caches.open(name)).keys()) out.push(req.url);
    }
    return out;
  });
  const expected = listB.map((e) => new URL(`${e.url}?__WB_REVISION__=${e.revision}`, server.url).href);
  assert.deepEqual(cached.sort(), expected.sort());
  assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
  await context.close();
  await server.close();
});

test('over plain http from another machine: one line says that offline use needs https, and no worker', async () => {
  const site = h.assemble(fake);
  const server = await serve(site);
  const { context, page } = await contextPage();
  // 127.0.0.1 is a secure context: the page is told it is not, as on another host's http.
  await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'isSecureContext', { get: () => false }));
  await page.goto(server.url + 'index.html?program=polyval');
  await h.waitPrompts(page, 1);
  await page.waitForSelector('#persist-note:not(:empty)');
  assert.match(await page.$eval('#app-note:not([hidden])', (e) => e.textContent), /offline .* need https/);
  assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
  assert.ok(!server.requests.includes('/sw.js'));
  await context.close();
  await server.close();
});

// The entries of a zip, read here with node's zlib: {name: {method, bytes}}.
function unzip(buffer) {
  const end = buffer.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = buffer.readUInt16LE(end + 10);
  let at = buffer.readUInt32LE(end + 16);
  const out = {};
  for (let i = 0; i < count; i++) {
    assert.equal(buffer.readUInt32LE(at), 0x02014b50);
    const method = buffer.readUInt16LE(at + 10);
    const packed = buffer.readUInt32LE(at + 20);
    const size = buffer.readUInt32LE(at + 24);
    const nameLength = buffer.readUInt16LE(at + 28);
    const offset = buffer.readUInt32LE(at + 42);
    const name = buffer.toString('utf8', at + 46, at + 46 + nameLength);
    const start = offset + 30 + buffer.readUInt16LE(offset + 26) + buffer.readUInt16LE(offset + 28);
    const data = buffer.subarray(start, start + packed);
    const bytes = method === 8 ? zlib.inflateRawSync(data) : Buffer.from(data);
    assert.equal(bytes.length, size, name);
    if (zlib.crc32) assert.equal(zlib.crc32(bytes), buffer.readUInt32LE(at + 16), name);
    out[name] = { method, bytes };
    at += 46 + nameLength + buffer.readUInt16LE(at + 30) + buffer.readUInt16LE(at + 32);
  }
  return out;
}

// Until the file list shows exactly these names.
function waitFiles(page, names) {
  return h.waitFor(`the files ${names}`, async () => {
    const list = await h.fileList(page);
    return { ok: Object.keys(list).sort().join() === [...names].sort().join(), value: list, seen: Object.keys(list).join() };
  });
}

test('all files out as one zip and back in; a restore replaces, keeps and refuses as an upload does', async () => {
  const site = h.assemble(fake);
  const server = await serve(site);
  const { context, page } = await contextPage();
  await page.goto(server.url + 'index.html');
  await page.waitForSelector('#file-list li[data-name="zad4.dat"]');
  const given = {
    'binary.dat': Array.from({ length: 1024 }, (_, i) => (i * 7) & 255),
    'table.txt': Array.from(Buffer.from('x = 0.500\t y = 0.959\n'.repeat(20000))),
    'имя файла.txt': Array.from(Buffer.from('Cyrillic name\n')),
    'empty.txt': [],
  };
  await page.evaluate(async (files) => {
    for (const [name, bytes] of Object.entries(files)) await window.dosnumPage.store.put(name, new Uint8Array(bytes));
  }, given);
  const before = await waitFiles(page, ['input.txt', 'zad4.dat', ...Object.keys(given)]);

  const downloads = h.tempDir('dosnum-downloads-');
  const cdp = await env.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  await page.click('#backup-save');
  const zipName = await h.waitFor('the zip', async () => {
    const names = fs.readdirSync(downloads).filter((n) => /^dosnum-files-\d{4}-\d\d-\d\d\.zip$/.test(n));
    return { ok: names.length === 1, value: names[0], seen: fs.readdirSync(downloads).join() };
  });
  const zipPath = path.join(downloads, zipName);
  const entries = unzip(fs.readFileSync(zipPath));
  assert.deepEqual(Object.keys(entries).sort(), Object.keys(before).sort());
  for (const [name, file] of Object.entries(before)) assert.deepEqual(Array.from(entries[name].bytes), file.bytes, name);
  assert.equal(entries['table.txt'].method, 8);
  // Info-ZIP's own check of the archive, where its unzip is installed.
  if (fs.existsSync('/usr/bin/unzip')) execFileSync('/usr/bin/unzip', ['-tq', zipPath]);

  // Back in, after every file is gone.
  await page.evaluate(async () => {
    const { store } = window.dosnumPage;
    for (const name of (await store.all()).keys()) await store.remove(name);
  });
  await page.waitForSelector('#file-list li:not([data-name])');
  let question = '';
  page.once('dialog', (d) => { question = d.message(); d.accept(); });
  await (await page.$('#backup-load')).uploadFile(zipPath);
  const after = await waitFiles(page, Object.keys(before));
  assert.deepEqual(after, before);
  assert.match(question, /Replaced: none/);

  // A zip of Info-ZIP's with a folder, a file over 1 MiB, one of exactly 1 MiB and a new
  // input.txt: dismissed first, then accepted.
  const dir = h.tempDir('dosnum-zip-');
  fs.writeFileSync(path.join(dir, 'input.txt'), '1 2\n');
  fs.writeFileSync(path.join(dir, 'exact.dat'), Buffer.alloc(1048576, 1));
  fs.writeFileSync(path.join(dir, 'huge.dat'), Buffer.alloc(1048577, 2));
  fs.mkdirSync(path.join(dir, 'sub'));
  fs.writeFileSync(path.join(dir, 'sub', 'inner.txt'), 'in a folder\n');
  execFileSync('zip', ['-q', '-r', 'other.zip', 'input.txt', 'exact.dat', 'huge.dat', 'sub'], { cwd: dir });
  page.once('dialog', (d) => { question = d.message(); d.dismiss(); });
  await (await page.$('#backup-load')).uploadFile(path.join(dir, 'other.zip'));
  await page.waitForFunction(() => /Nothing was restored/.test(document.getElementById('file-message').textContent));
  assert.match(question, /Restore 2 files from other\.zip\?[^]*Replaced: input\.txt\nNew: exact\.dat/);
  assert.deepEqual(await h.fileList(page), before);
  page.once('dialog', (d) => d.accept());
  await (await page.$('#backup-load')).uploadFile(path.join(dir, 'other.zip'));
  await page.waitForFunction(() => /restored from other\.zip/.test(document.getElementById('file-message').textContent));
  const restored = await waitFiles(page, [...Object.keys(before), 'exact.dat']);
  assert.equal(Buffer.from(restored['input.txt'].bytes).toString(), '1 2\n');
  assert.equal(restored['exact.dat'].bytes.length, 1048576);
  for (const name of Object.keys(given)) assert.deepEqual(restored[name], before[name], name);
  const message = await page.$eval('#file-message', (e) => e.textContent);
  assert.match(message, /huge\.dat \(over 1 MiB\)/);
  assert.match(message, /sub\/inner\.txt \(in a folder\)/);

  // Not a zip at all.
  fs.writeFileSync(path.join(dir, 'notes.zip'), 'not a zip');
  await (await page.$('#backup-load')).uploadFile(path.join(dir, 'notes.zip'));
  await page.waitForFunction(() => /notes\.zip is not a zip file/.test(document.getElementById('file-message').textContent));
  assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
  await context.close();
  await server.close();
});

// A whole dialogue: the answers typed at each question, any key at each key wait, until the end.
async function wholeRun(page, answers) {
  const left = [...answers];
  for (;;) {
    const s = await h.waitFor('the program to wait or end', async () => {
      const st = await page.evaluate(h.programState);
      return { ok: st !== 'busy', value: st, seen: st };
    });
    if (s === 'ended') break;
    // The question answered now is marked, so that the next one is told from it.
    await page.evaluate(() => {
      const l = window.dosnumPage.session().ldisc;
      const waiting = l.pendingRead || l.pendingWait;
      if (waiting) waiting.answered = true;
    });
    if (s === 'line') {
      assert.ok(left.length, 'a question beyond the dialogue');
      await page.keyboard.type(left.shift());
      await page.keyboard.press('Enter');
    } else {
      // In the graph's window Space would press its focused Close; another key is the key.
      await page.keyboard.press(s === 'window' ? 'q' : 'Space');
    }
    await h.waitFor('the answer taken', async () => {
      const taken = await page.evaluate(() => {
        const session = window.dosnumPage.session();
        const l = session.ldisc;
        const waiting = l.pendingRead || l.pendingWait;
        return session.ended || !waiting || !waiting.answered;
      });
      return { ok: taken, seen: s };
    });
  }
  assert.deepEqual(left, []);
  return h.bufferText(page);
}

test('no Content-Security-Policy violation in a whole run of each program, over http and from disk', async () => {
  const site = h.assemble(real || fake);
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  // No inline script and no inline event handler: the policy would refuse them.
  assert.doesNotMatch(html, /<script(?![^>]*\ssrc=)[^>]*>/);
  assert.doesNotMatch(html, /\son[a-z]+\s*=/i);
  const server = await serve(site);
  // Each program's dialogue, and what it shows at the end.
  const runs = real ? [
    ['tabgraph', '', ['-1', '1', '0.5'], /x = 0\.500\s+y = 0\.959/],
    ['tabgraph', '&TABGRAPH_OUTPUT=sixel', ['-1', '1', '0.5'], /x = 0\.500\s+y = 0\.959/],
    ['polyval', '', ['3', '2', '1', '2'], /равно: 9\.800/],
    ['exprval', '', ['6'], /^0\.280282$/m],
    // matcount clears the screen as it ends: its result is the file it writes.
    ['matcount', '', ['2'], 'zad4.res'],
  ] : h.PROGRAMS.map((p) => [p, '', ['window 8 8', 'sixel', 'exit 0'], /window ended by key/]);
  for (const base of [server.url, 'file://' + site + '/']) {
    const { context, page } = await contextPage();
    const console = [];
    page.on('console', (m) => { if (/Content.Security.Policy/i.test(m.text())) console.push(m.text()); });
    for (const [program, query, answers, shown] of runs) {
      await page.goto(`${base}index.html?program=${program}${query}`);
      await waitQuestion(page);
      await h.focusTerminal(page);
      const text = await wholeRun(page, answers);
      if (typeof shown === 'string') await page.waitForSelector(`#file-list li[data-name="${shown}"]`);
      else assert.match(text, shown, `${program}${query}`);
      assert.match(text, /\[exit status 0\]/, `${program}${query}`);
      assert.deepEqual(await page.evaluate(() => window.cspViolations), [], `${base} ${program}${query}`);
    }
    assert.deepEqual(console, []);
    // The policy is in force: an inline script is refused, and said so.
    const refused = await page.evaluate(() => {
      const s = document.createElement('script');
      s.textContent = 'window.inlineRan = true;';
      document.head.appendChild(s);
      return new Promise((r) => setTimeout(() => r({ ran: !!window.inlineRan, seen: window.cspViolations.length }), 200));
    });
    assert.deepEqual(refused, { ran: false, seen: 1 });
    await context.close();
  }
  await server.close();
});

test('no script error on any page', () => {
  assert.deepEqual(env.errors || [], []);
});
