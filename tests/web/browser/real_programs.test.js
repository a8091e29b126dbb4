// The page with the real programs built for the browser (MODULES_DIR: the first argument or
// DOSNUM_WEB_MODULES): the Linux end-to-end cases replayed through the keyboard, compared
// byte for byte (standard output and error, status, the files left, tabgraph.png's pixels);
// then the graph window against tabgraph.png, sixel into the image addon, Ctrl-C and Ctrl-D,
// and no request outside the site. Skipped when no modules are given.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const modules = h.realModulesDir();
const E2E = path.join(h.TOP, 'tests', 'e2e');
const skip = modules ? false : 'no program modules given (MODULES_DIR or DOSNUM_WEB_MODULES)';

let site;
let server;
let env;
let page;

// The cases a tab can replay: no arguments, only regular files given (a folder or a device in
// the programs' folder has no counterpart in a tab), answers that are UTF-8 (keys typed in the
// page are characters; bytes that are not UTF-8 reach a program there through its files, which
// these cases give too, or the host's streams, tests/web). A case on a pseudo-terminal (.pty) has
// the whole terminal output as its .out; tabgraph's pty cases look at the terminal's type, which
// differs here (TERM=dumb there).
function cases() {
  const out = [];
  for (const program of h.PROGRAMS) {
    const dir = path.join(E2E, program);
    for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.in')).sort()) {
      const base = path.join(dir, file.slice(0, -3));
      const pty = fs.existsSync(base + '.pty');
      if (fs.existsSync(base + '.args') || (pty && program === 'tabgraph')) continue;
      try {
        new TextDecoder('utf-8', { fatal: true }).decode(fs.readFileSync(base + '.in'));
      } catch (e) {
        continue;
      }
      const files = {};
      let regular = true;
      if (fs.existsSync(base + '.files')) {
        for (const name of fs.readdirSync(base + '.files')) {
          const st = fs.lstatSync(path.join(base + '.files', name));
          if (!st.isFile()) regular = false;
          else files[name] = Array.from(fs.readFileSync(path.join(base + '.files', name)));
        }
      }
      if (regular) out.push({ program, name: file.slice(0, -3), base, files, pty });
    }
  }
  return out;
}

const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0));

// What the running program waits for: 'line', 'key', 'ended', or 'busy'.
function state() {
  return page.evaluate(() => {
    const s = window.dosnumPage.session();
    if (!s) return 'busy';
    if (s.ended) return 'ended';
    const l = s.ldisc;
    if (window.dosnumPage.graph.waiting) return 'key';
    if (l.pendingRead || l.pendingWait) return l.echoing() ? 'line' : 'key';
    return 'busy';
  });
}

function waitState() {
  return h.waitFor('the program to wait', async () => {
    const s = await state();
    return { ok: s !== 'busy', value: s, seen: s };
  });
}

// Starts a program on these files with these query variables, its transcript recorded.
async function run(program, files, query = '') {
  await page.evaluate(async (p, given, q) => {
    const { store } = window.dosnumPage;
    for (const name of (await store.all()).keys()) await store.remove(name);
    for (const [name, bytes] of Object.entries(given)) await store.put(name, new Uint8Array(bytes));
    window.dosnumTranscript = [];
    history.replaceState(null, '', '?' + q);
    window.dosnumPage.start(p, true);
  }, program, files, query);
  await h.focusTerminal(page);
}

function transcript() {
  return page.evaluate(() => {
    const out = { 1: [], 2: [], both: [] };
    for (const [fd, bytes] of window.dosnumTranscript) {
      out[fd].push(...bytes);
      out.both.push(...bytes);
    }
    return { stdout: out[1], stderr: out[2], both: out.both, status: window.dosnumPage.session().status };
  });
}

// The pixels of a PNG (bytes) or of the graph canvas, decoded by the browser.
function pixels(bytes) {
  return page.evaluate(async (png) => {
    let source;
    if (png) source = await createImageBitmap(new Blob([new Uint8Array(png)], { type: 'image/png' }));
    else source = document.getElementById('graph-canvas');
    const c = document.createElement('canvas');
    c.width = source.width;
    c.height = source.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(source, 0, 0);
    const data = ctx.getImageData(0, 0, c.width, c.height).data;
    let hash = 0;
    for (let i = 0; i < data.length; i++) hash = (Math.imul(hash, 31) + data[i]) | 0;
    return { width: c.width, height: c.height, hash };
  }, bytes);
}

async function typeLine(text) {
  await page.keyboard.type(text);
}

test.before(async () => {
  if (skip) return;
  site = h.assemble(modules);
  server = await h.serve(site);
  env = await h.launch();
  page = await h.newPage(env);
  await page.evaluateOnNewDocument(() => { window.dosnumTranscript = []; });
  await page.goto(server.url + 'index.html');
  await page.waitForSelector('#file-list li');
});

test.after(async () => {
  if (env) await env.browser.close();
  if (server) await server.close();
  h.cleanup();
});

test('the Linux end-to-end cases, typed into the page, give the same bytes, statuses and files', { skip }, async (t) => {
  for (const c of cases()) {
    await t.test(`${c.program}/${c.name}`, async () => {
      // As in the Linux cases, tabgraph's graph goes to its file.
      await run(c.program, c.files, c.program === 'tabgraph' ? 'TABGRAPH_OUTPUT=png' : '');
      const input = read(c.base + '.in').toString();
      const lines = input.split('\n');
      const partial = lines.pop();
      for (const line of lines) {
        if ((await waitState()) === 'ended') break;
        await typeLine(line);
        await page.keyboard.press('Enter');
      }
      if (partial && (await waitState()) !== 'ended') {
        await typeLine(partial);
        await h.ctrl(page, 'd');
      }
      // The end of input: Ctrl-D at a question, a key at a key wait.
      for (let i = 0; i < 20; i++) {
        const s = await waitState();
        if (s === 'ended') break;
        if (s === 'line') await h.ctrl(page, 'd');
        else await page.keyboard.press('k');
      }
      const got = await transcript();
      if (c.pty) {
        assert.equal(Buffer.from(got.both).toString(), read(c.base + '.out').toString(), 'the terminal output');
      } else {
        // A pipe gets no screen clear: only a terminal does, on Linux as here.
        const stdout = Buffer.from(got.stdout).toString().replaceAll('\x1b[H\x1b[2J', '');
        assert.equal(stdout, read(c.base + '.out').toString(), 'standard output');
        assert.equal(Buffer.from(got.stderr).toString(), read(c.base + '.err').toString(), 'standard error');
      }
      assert.equal(got.status, fs.existsSync(c.base + '.status') ? +read(c.base + '.status').toString().trim() : 0, 'exit status');
      // The program's last writes may still be on their way into storage.
      const wanted = fs.existsSync(c.base + '.result') ? fs.readdirSync(c.base + '.result') : [];
      if (fs.existsSync(c.base + '.png')) wanted.push('tabgraph.png');
      const files = await h.waitFor('the files written', async () => {
        const list = await h.fileList(page);
        const ok = wanted.every((name) => list[name] && (name === 'tabgraph.png' || list[name].bytes.length === read(path.join(c.base + '.result', name)).length));
        return { ok, value: list, seen: JSON.stringify(Object.keys(list)) };
      }).catch(() => h.fileList(page));
      if (fs.existsSync(c.base + '.result')) {
        for (const name of fs.readdirSync(c.base + '.result')) {
          assert.deepEqual(files[name] && files[name].bytes, Array.from(read(path.join(c.base + '.result', name))), name);
        }
      }
      if (fs.existsSync(c.base + '.png')) {
        assert.ok(files['tabgraph.png'], 'tabgraph.png written');
        assert.deepEqual(await pixels(files['tabgraph.png'].bytes), await pixels(Array.from(read(c.base + '.png'))));
      }
    });
  }
});

test('tabgraph\'s window holds the picture of tabgraph.png at a whole scale; a key ends it', { skip }, async () => {
  await run('tabgraph', {});
  for (const answer of ['-1', '1', '0.5']) {
    await waitState();
    await typeLine(answer);
    await page.keyboard.press('Enter');
  }
  assert.equal(await waitState(), 'key');
  await page.keyboard.press('k');
  await page.waitForSelector('#graph:not([hidden])');
  // The Linux program's picture for the same dialogue.
  const canvas = await pixels(null);
  assert.deepEqual(canvas, await pixels(Array.from(read(path.join(E2E, 'tabgraph', 'symmetric.png')))));
  const scale = await page.$eval('#graph-canvas', (c) => c.getBoundingClientRect().width / c.width);
  assert.ok(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
  await page.keyboard.press('j');
  await h.waitScreen(page, /\[exit status 0\]/, h.bufferText);
  assert.equal(await page.$eval('#graph', (g) => g.hidden), true);
});

test('tabgraph\'s graph told in words and steps: the table\'s count, largest |y|, first and last samples; its controls\' keys keep the wait', { skip }, async (t) => {
  await run('tabgraph', {});
  for (const answer of ['-12', '12', '0.7']) {
    await waitState();
    await typeLine(answer);
    await page.keyboard.press('Enter');
  }
  assert.equal(await waitState(), 'key');
  // The table as the terminal shows it, once its last line is there (the key's question under it).
  const shown = await h.waitScreen(page, /^x = .*\n\s*\n\S.*\S\s*$/m, h.bufferText);
  const table = shown.split('\n').map((l) => /^x = (\S+)\s+y = (\S+)\s*$/.exec(l)).filter(Boolean)
    .map((m) => ({ x: m[1], y: m[2] }));
  assert.ok(table.length > 2, `${table.length} lines in:\n${await h.bufferText(page)}`);
  const largest = table.map((l) => l.y.replace('-', '')).sort((p, q) => Number(q) - Number(p))[0];
  await page.keyboard.press('k');
  await page.waitForSelector('#graph:not([hidden])');
  const description = await h.waitFor('the description', async () => {
    const text = await page.$eval('#graph-description', (p) => p.textContent).catch(() => '');
    return { ok: text.length > 0, value: text, seen: text };
  });
  assert.match(description, new RegExp(`\\b${table.length} samples\\b`));
  assert.ok(description.includes(`largest |y|, ${largest}:`), `${largest} in ${description}`);
  const canvas = await page.accessibility.snapshot({ root: await page.$('#graph-canvas'), interestingOnly: false });
  assert.ok(canvas.name && canvas.name.length > 0, JSON.stringify(canvas));
  const slider = '#graph-access [role="slider"]';
  const valueText = () => page.$eval(slider, (e) => e.getAttribute('aria-valuetext'));
  const waiting = () => page.evaluate(() => !!window.dosnumPage.graph.waiting);
  await t.test('the slider\'s first and last samples are the table\'s first and last lines', async () => {
    await page.focus(slider);
    await page.keyboard.press('End');
    assert.equal(await valueText(), `x = ${table[table.length - 1].x}, y = ${table[table.length - 1].y}`);
    await page.keyboard.press('Home');
    assert.equal(await valueText(), `x = ${table[0].x}, y = ${table[0].y}`);
    await page.keyboard.press('ArrowRight');
    assert.equal(await valueText(), `x = ${table[1].x}, y = ${table[1].y}`);
    await page.keyboard.press('ArrowLeft');
    assert.equal(await waiting(), true);
  });
  await t.test('Tab, Enter and Space on the play button keep the wait; another key ends it', async () => {
    await page.keyboard.press('Tab');
    await page.focus('#graph-access .graph-access-play');
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await waiting(), true);
    assert.equal(await page.$eval('#graph', (g) => g.hidden), false);
    await page.keyboard.press('q');
    await h.waitScreen(page, /\[exit status 0\]/, h.bufferText);
    assert.equal(await page.$eval('#graph', (g) => g.hidden), true);
  });
});

test('TABGRAPH_OUTPUT=sixel puts the graph into the image addon', { skip }, async () => {
  await run('tabgraph', {}, 'TABGRAPH_OUTPUT=sixel');
  for (const answer of ['-1', '1', '0.5']) {
    await waitState();
    await typeLine(answer);
    await page.keyboard.press('Enter');
  }
  await waitState();
  await page.keyboard.press('k');
  await h.waitFor('an image in the terminal', async () => {
    const usage = await page.evaluate(() => window.dosnumPage.imageAddon.storageUsage);
    return { ok: usage > 0, seen: String(usage) };
  });
  assert.equal(await waitState(), 'key');
  await page.keyboard.press('j');
  await h.waitScreen(page, /\[exit status 0\]/, h.bufferText);
});

test('Ctrl-C at a question gives 130, Ctrl-D there ends input', { skip }, async (t) => {
  for (const [key, status] of [['c', 130], ['d', 1]]) {
    await t.test(`Ctrl-${key.toUpperCase()}`, async () => {
      await run('polyval', {});
      await waitState();
      await typeLine('3');
      await page.keyboard.press('Enter');
      await waitState();
      await h.ctrl(page, key);
      await h.waitScreen(page, new RegExp(`\\[exit status ${status}\\]`), h.bufferText);
      assert.equal((await transcript()).status, status);
    });
  }
});

test('no request left the site\'s folder', { skip }, async () => {
  assert.deepEqual(h.outsideSite(env.requests, server.url), []);
});

test('from disk (file://) a program runs and asks for nothing outside the folder', { skip }, async () => {
  const disk = await env.browser.newPage();
  const requests = [];
  disk.on('request', (r) => requests.push(r.url()));
  const base = 'file://' + site + '/';
  await disk.goto(base + 'index.html?program=exprval');
  const out = read(path.join(E2E, 'exprval', 'decimals_6.out')).toString();
  const question = out.split('\n').find((l) => l.trim());
  await h.waitScreen(disk, new RegExp(question.trim().replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
  await h.focusTerminal(disk);
  await disk.keyboard.type(read(path.join(E2E, 'exprval', 'decimals_6.in')).toString().trim());
  await disk.keyboard.press('Enter');
  // The value of the Linux case (right after the question there, without the echo), on its own
  // line under the echoed answer here, read from the screen-reader tree.
  const value = out.match(/(-?\d+\.\d+)\n/)[1];
  await h.waitScreen(disk, new RegExp('^' + value.replace('.', '\\.') + '\\s*$', 'm'));
  await disk.close();
  assert.deepEqual(h.outsideSite(requests, base), []);
});
