// The page in headless chromium with the fake program (fake_program.js) behind each of the
// four names: the list and the query string, the dialogue typed and read back through the
// screen-reader tree, the exit line and the rerun, Ctrl-C and Ctrl-D, key mode and the
// terminal's replies, the files, the graph window, large output and a large paste, storage
// missing, file://, and that no request leaves the site's folder.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const { TEXTS } = require(path.join(h.WEB, 'site', 'strings.js'));
const { LINE_MAX } = require(path.join(h.WEB, 'site', 'tty.js'));

const example = (name) => Array.from(fs.readFileSync(path.join(h.TOP, 'docs', 'examples', name)));

let site;
let server;
let env;
const pageErrors = [];

test.before(async () => {
  site = h.assemble(h.fakeModules());
  server = await h.serve(site);
  env = await h.launch();
});

test.after(async () => {
  if (env) await env.browser.close();
  if (server) await server.close();
  h.cleanup();
});

// A page in a browser context of its own (its own storage), at index.html with query.
async function open(query = '', options = {}) {
  const context = options.context || await env.browser.createBrowserContext();
  const page = await context.newPage();
  page.on('request', (r) => env.requests.push(r.url()));
  page.on('pageerror', (err) => pageErrors.push(String(err)));
  if (options.languages || options.noStorage) {
    await page.evaluateOnNewDocument((langs, noStorage) => {
      if (langs) {
        Object.defineProperty(navigator, 'languages', { get: () => langs });
        Object.defineProperty(navigator, 'language', { get: () => langs[0] });
      }
      if (noStorage) Object.defineProperty(window, 'indexedDB', { get: () => undefined });
    }, options.languages || null, !!options.noStorage);
  }
  await page.goto(server.url + 'index.html' + query);
  await page.waitForSelector('#file-list li');
  return { page, context };
}

async function openProgram(name, query = '', options) {
  const opened = await open(`?program=${name}${query}`, options);
  await h.waitPrompts(opened.page, 1);
  await h.focusTerminal(opened.page);
  return opened;
}

test('the four programs are listed by name with their description in the visitor\'s language', async (t) => {
  const cases = [
    [['uk-UA', 'en'], 'uk'],
    [['ru'], 'ru'],
    [['de-DE', 'ru-RU'], 'ru'],
    [['en-GB'], 'en'],
    [['fr-FR'], 'en'],
  ];
  for (const [languages, lang] of cases) {
    await t.test(languages.join(','), async () => {
      const { page, context } = await open('', { languages });
      const shown = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.querySelector('h1').textContent,
        programs: Array.from(document.querySelectorAll('#program-list a.program'), (a) => [
          a.querySelector('.program-name').textContent, a.querySelector('.program-description').textContent,
          a.getAttribute('href')]),
      }));
      assert.equal(shown.lang, lang);
      assert.equal(shown.title, TEXTS[lang].title);
      assert.deepEqual(shown.programs, h.PROGRAMS.map((p) => [p, TEXTS[lang][p], `?program=${p}`]));
      await context.close();
    });
  }
});

test('?program=NAME opens it at once; only program variables reach its environment', async (t) => {
  await t.test('a program and its variable', async () => {
    const { page, context } = await openProgram('matcount', '&TABGRAPH_OUTPUT=sixel&FOO=1&HOME=/x');
    const text = await h.bufferText(page);
    assert.match(text, /^fake matcount$/m);
    const envLine = text.replace(/\n/g, '').match(/env (.*?)files/)[1].trim();
    assert.equal(envLine, 'COLORTERM=truecolor HOME=/home/web_user LANG=C.UTF-8 TABGRAPH_OUTPUT=sixel TERM=xterm-256color');
    assert.equal(await page.$eval('#program-matcount', (a) => a.getAttribute('aria-current')), 'true');
    await context.close();
  });
  await t.test('an unknown name starts nothing', async () => {
    const { page, context } = await open('?program=dosbox');
    assert.equal(await page.$eval('#run-status', (p) => p.textContent), TEXTS.en.pick);
    assert.equal(await h.bufferText(page), '');
    await context.close();
  });
});

test('a dialogue typed at the keyboard reaches the program and is read from the screen-reader tree', async () => {
  const { page, context } = await openProgram('polyval');
  await page.keyboard.type('echo привітx');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('!');
  await page.keyboard.press('Enter');
  const screen = await h.waitScreen(page, /got \d+ bytes/);
  assert.match(screen, /^\? echo привіт!\s*$/m);
  assert.match(screen, /^got 13 bytes: \[привіт!\]\s*$/m);
  // The same text through the buffer API.
  assert.match(await h.bufferText(page), /got 13 bytes: \[привіт!\]/);
  await context.close();
});

test('the end shows [exit status N]; Enter runs the same program again', async () => {
  const { page, context } = await openProgram('exprval');
  await h.command(page, 'exit 7');
  await h.waitScreen(page, /\[exit status 7\]/);
  assert.match(await page.$eval('#run-status', (p) => p.textContent), /exprval/);
  await page.keyboard.type('x');
  await page.keyboard.press('Enter');
  const text = await h.waitCount(page, /^fake exprval$/m, 2);
  assert.equal(text.match(/^fake exprval$/gm).length, 2);
  assert.match(text, /^\[exit status 7\]\nfake exprval$/m);
  await context.close();
});

test('a program that fails is said to have stopped, and Enter runs it again', async () => {
  const { page, context } = await openProgram('polyval');
  await h.command(page, 'crash');
  const line = TEXTS.en.failed.replace('{0}', 'polyval').replace('{1}', 'crashed on purpose');
  await h.waitScreen(page, new RegExp('^\\? crash\\n' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm'), h.bufferText);
  await page.keyboard.press('Enter');
  await h.waitCount(page, /^fake polyval$/m, 2);
  await context.close();
});

test('Ctrl-C ends with status 130, Ctrl-D is end of input', async (t) => {
  const cases = [
    ['Ctrl-C at a question', 'echo half', ['c'], /\? echo half\^C\n\[exit status 130\]/],
    ['Ctrl-C in the key wait', 'key\n', ['c'], /\? key\n\[exit status 130\]/],
    ['Ctrl-C in the window wait', 'window 8 8\n', ['c'], /\? window 8 8\n\[exit status 130\]/],
    ['Ctrl-D on an empty line', '', ['d'], /\? end of input\n\[exit status 1\]/],
    ['Ctrl-D twice after text', 'echo abc', ['d', 'd'], /\? echo abcgot 3 bytes unended: \[abc\]\n\?\s*$/],
  ];
  for (const [name, typed, keys, expected] of cases) {
    await t.test(name, async () => {
      const { page, context } = await openProgram('tabgraph');
      const lines = typed.split('\n');
      for (let i = 0; i < lines.length; i++) {
        await page.keyboard.type(lines[i]);
        if (i < lines.length - 1) await page.keyboard.press('Enter');
      }
      if (typed === 'key\n') await h.waitKeyMode(page);
      if (typed.startsWith('window')) await page.waitForSelector('#graph:not([hidden])');
      for (const key of keys) await h.ctrl(page, key);
      await h.waitScreen(page, expected, h.bufferText);
      await context.close();
    });
  }
});

test('key mode takes a key at once without echo; the terminal\'s replies are not shown', async () => {
  const { page, context } = await openProgram('tabgraph');
  await h.command(page, 'key');
  await h.waitKeyMode(page);
  await page.keyboard.press('ArrowLeft');
  await h.waitScreen(page, /^key 1b5b44\s*$/m);
  await h.command(page, 'key');
  await h.waitKeyMode(page);
  await page.keyboard.press('Enter');
  await h.waitScreen(page, /^key 0a\s*$/m);
  for (const query of ['query', 'query cooked']) {
    await h.command(page, query);
    await h.waitScreen(page, new RegExp(`^\\? ${query}\\nreply ready 1b5b3f[0-9a-f]+63$`, 'm'), h.bufferText);
  }
  const text = await h.bufferText(page);
  assert.doesNotMatch(text, /\^\[|\[\?\d/);
  await context.close();
});

test('sixel written by the program reaches the image addon', async () => {
  const { page, context } = await openProgram('tabgraph');
  await h.command(page, 'sixel', 1);
  const pixel = await h.waitFor('the image', async () => {
    const found = await page.evaluate(() => {
    const { term, imageAddon } = window.dosnumPage;
    const buf = term.buffer.active;
    for (let y = 0; y < buf.length; y++) {
      const canvas = imageAddon.getImageAtBufferCell(0, y);
      if (canvas) return [canvas.width, canvas.height, Array.from(canvas.getContext('2d').getImageData(5, 5, 1, 1).data)];
    }
    return null;
    });
    return { ok: !!found, value: found, seen: 'no image' };
  });
  assert.deepEqual(pixel, [12, 12, [255, 0, 0, 255]]);
  await context.close();
});

test('files: listed, downloaded as stored, written, uploaded, edited, kept over a reload and a restart', async (t) => {
  const context = await env.browser.createBrowserContext();
  let page;
  await t.test('the examples on the first visit, each a download of its bytes', async () => {
    ({ page } = await openProgram('matcount', '', { context }));
    const files = await h.fileList(page);
    assert.deepEqual(Object.keys(files), ['input.txt', 'zad4.dat']);
    for (const name of ['input.txt', 'zad4.dat']) {
      assert.deepEqual(files[name].bytes, example(name));
      assert.equal(files[name].size, `${example(name).length} bytes`);
    }
    assert.match(await h.bufferText(page), new RegExp(`^files input.txt:${example('input.txt').length} zad4.dat:${example('zad4.dat').length}$`, 'm'));
  });
  // zad4.res as matcount writes it: CR LF, then the count line in CP1125.
  const res = [0x0d, 0x0a, 0x85, 0xab, 0xa5, 0xac, 0xa5, 0xad, 0xe2, 0xa2, 0x20, 0xad, 0xa5, 0xa2, 0xf6, 0xa4, 0x27, 0xf4, 0xac, 0x3a, 0x33];
  await t.test('a file the program writes is listed and downloads byte for byte', async () => {
    await h.command(page, 'writebytes zad4.res ' + Buffer.from(res).toString('hex'), 1);
    await page.waitForSelector('#file-list li[data-name="zad4.res"]');
    const files = await h.fileList(page);
    assert.deepEqual(files['zad4.res'].bytes, res);
    assert.equal(await page.$eval('#file-list li[data-name="zad4.res"] a', (a) => a.download), 'zad4.res');
  });
  const dir = h.tempDir('dosnum-upload-');
  await t.test('an upload replaces the file of its name; one over 1 MiB is refused with a message', async () => {
    const mine = path.join(dir, 'zad4.dat');
    fs.writeFileSync(mine, '2\n1 -1\n-1 1\n');
    await (await page.$('#upload')).uploadFile(mine);
    await h.waitFor('the upload', async () => {
      const files = await h.fileList(page);
      return { ok: files['zad4.dat'] && files['zad4.dat'].bytes.length === 12, seen: JSON.stringify(Object.keys(files)) };
    });
    assert.deepEqual((await h.fileList(page))['zad4.dat'].bytes, Array.from(fs.readFileSync(mine)));
    const big = path.join(dir, 'input.txt');
    fs.writeFileSync(big, Buffer.alloc(1048577, 0x31));
    await (await page.$('#upload')).uploadFile(big);
    await h.waitFor('the refusal', async () => {
      const text = await page.$eval('#file-message', (p) => p.textContent);
      return { ok: text === TEXTS.en.tooLarge.replace('{0}', 'input.txt').replace('{1}', '1048577 bytes'), seen: text };
    });
    assert.deepEqual((await h.fileList(page))['input.txt'].bytes, example('input.txt'));
  });
  await t.test('the editor saves the text as typed, line ends as the file had them', async () => {
    const cases = [
      ['input.txt', '1 2\n', '3 4\n', '3 4\n'],
      ['crlf.dat', '1\r\n2\r\n', '5\n6\n', '5\r\n6\r\n'],
    ];
    for (const [name, before, typed, after] of cases) {
      await page.evaluate((n, b) => window.dosnumPage.store.put(n, new TextEncoder().encode(b)), name, before);
      await page.waitForSelector(`#file-list li[data-name="${name}"] button.edit`);
      await page.click(`#file-list li[data-name="${name}"] button.edit`);
      assert.equal(await page.$eval('#editor-text', (e) => e.value), before.replace(/\r\n/g, '\n'));
      await page.$eval('#editor-text', (e, v) => { e.value = v; }, typed);
      await page.click('#editor-save');
      await h.waitFor(`${name} saved`, async () => {
        const files = await h.fileList(page);
        return { ok: Buffer.from(files[name].bytes).toString() === after, seen: JSON.stringify(files[name]) };
      });
    }
  });
  await t.test('a binary file is not offered to the editor', async () => {
    await page.evaluate(() => window.dosnumPage.store.put('bin.dat', new Uint8Array([0x31, 0, 0xff])));
    await page.waitForSelector('#file-list li[data-name="bin.dat"] button.edit');
    await page.click('#file-list li[data-name="bin.dat"] button.edit');
    assert.equal(await page.$eval('#file-message', (p) => p.textContent), TEXTS.en.notText.replace('{0}', 'bin.dat'));
  });
  await t.test('after a reload the files are as left, and the program is given them', async () => {
    const before = await h.fileList(page);
    await page.reload();
    await h.waitPrompts(page, 1);
    const after = await h.fileList(page);
    assert.deepEqual(after, before);
    assert.equal(after['input.txt'].bytes.length, 4);
    assert.match(await h.bufferText(page), /^files bin\.dat:3 crlf\.dat:6 input\.txt:4 zad4\.dat:12 zad4\.res:21$/m);
  });
  await context.close();
});

// At a phone's size (touch) and a desktop's.
async function sized(query, [width, height, scale, touch], options) {
  const opened = await open(query, options);
  const cdp = await opened.page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: touch });
  if (touch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return opened;
}

// Left edges of a text node's characters, in the order of the text.
function charLefts(page, selector, which) {
  return page.$eval(selector, (el, k) => {
    const nodes = Array.from(el.childNodes).filter((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
    const node = nodes[k < 0 ? nodes.length + k : k];
    const range = document.createRange();
    const out = [];
    for (let i = 0; i < node.data.length; i++) {
      if (node.data[i] === ' ') continue;
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      out.push(range.getBoundingClientRect().left);
    }
    return out;
  }, which);
}

test('a 250-character name wraps inside the page; a name with a right-to-left override reorders nothing around it', async (t) => {
  const long = 'x'.repeat(246) + '.txt';
  const rlo = 'abc\u202eevil.txt';
  const dir = h.tempDir('dosnum-names-');
  for (const size of [[390, 844, 3, true], [1280, 800, 1, false]]) {
    await t.test(size.slice(0, 2).join(' x '), async () => {
      const { page, context } = await sized('', size);
      // Uploaded: in the list, and named in the message.
      fs.writeFileSync(path.join(dir, long), '1 2\n');
      await (await page.$('#upload')).uploadFile(path.join(dir, long));
      await page.waitForSelector('#file-list li a bdi');
      await h.waitFor('the long name listed', async () => {
        const n = await page.$$eval('#file-list li', (lis) => lis.filter((li) => li.dataset.name.length === 250).length);
        return { ok: n === 1, seen: String(n) };
      });
      const width = () => page.evaluate(() => ({ scroll: document.scrollingElement.scrollWidth, inner: innerWidth }));
      let w = await width();
      assert.ok(w.scroll <= w.inner, `list and message: ${w.scroll} > ${w.inner}`);
      assert.equal(await page.$eval('#file-message bdi', (b) => b.textContent), long);
      // The editor's title.
      await page.click(`#file-list li[data-name="${long}"] button.edit`);
      assert.equal(await page.$eval('#editor-name', (b) => b.tagName + ' ' + b.textContent), 'BDI ' + long);
      w = await width();
      assert.ok(w.scroll <= w.inner, `editor: ${w.scroll} > ${w.inner}`);
      // The override stays inside the name: the message's own words run left to right after it.
      fs.writeFileSync(path.join(dir, rlo), '12');
      await (await page.$('#upload')).uploadFile(path.join(dir, rlo));
      await h.waitFor('the message', async () => {
        const text = await page.$eval('#file-message', (p) => p.textContent);
        return { ok: text === `${rlo} uploaded (2 bytes).`, seen: text };
      });
      const name = await page.$eval('#file-message bdi', (b) => b.getBoundingClientRect().toJSON());
      const after = await charLefts(page, '#file-message', -1);
      assert.ok(after.every((x, i) => i === 0 || x > after[i - 1]), `after the name: ${after}`);
      assert.ok(after[0] >= name.right - 1, `${after[0]} left of the name's end ${name.right}`);
      await context.close();
    });
  }
});

test('a delete and a restore are undone from their notice, byte for byte', async (t) => {
  const { page, context } = await open('');
  const original = await h.fileList(page);
  await t.test('delete, then Undo by the keyboard', async () => {
    await page.click('#file-list li[data-name="zad4.dat"] button.remove');
    await page.waitForSelector('#file-undo');
    assert.equal(await page.$eval('#file-message', (p) => `${p.getAttribute('role')}: ${p.textContent}`),
      `status: ${TEXTS.en.removed.replace('{0}', 'zad4.dat')} ${TEXTS.en.undo}`);
    assert.equal(Object.keys(await h.fileList(page)).includes('zad4.dat'), false);
    // The Undo button has the focus (the Delete pressed went with its file); Enter presses it.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'file-undo');
    await page.keyboard.press('Enter');
    await h.waitFor('zad4.dat back', async () => {
      const files = await h.fileList(page);
      return { ok: !!files['zad4.dat'], seen: Object.keys(files).join() };
    });
    assert.deepEqual(await h.fileList(page), original);
    assert.equal(await page.$('#file-undo'), null);
  });
  await t.test('restore, then Undo gives back the edited file', async () => {
    await page.evaluate(() => window.dosnumPage.store.put('input.txt', new TextEncoder().encode('7 8\n')));
    const edited = await h.fileList(page);
    await page.click('#restore');
    await page.waitForSelector('#file-undo');
    assert.equal(await page.$eval('#file-message', (p) => p.textContent),
      `${TEXTS.en.restored.replace('{0}', 'input.txt')} ${TEXTS.en.undo}`);
    assert.deepEqual(await h.fileList(page), original);
    await page.click('#file-undo');
    await h.waitFor('the edited file back', async () => {
      const files = await h.fileList(page);
      return { ok: files['input.txt'].bytes.length === 4, seen: JSON.stringify(files['input.txt']) };
    });
    assert.deepEqual(await h.fileList(page), edited);
  });
  await t.test('a file written again since its delete is not overwritten by Undo', async () => {
    await page.click('#file-list li[data-name="zad4.dat"] button.remove');
    await page.waitForSelector('#file-undo');
    await page.evaluate(() => window.dosnumPage.store.put('zad4.dat', new Uint8Array([0x31, 0x0a])));
    await page.click('#file-undo');
    await h.waitFor('the refusal', async () => {
      const text = await page.$eval('#file-message', (p) => p.textContent);
      return { ok: text === TEXTS.en.notUndone.replace('{0}', 'zad4.dat'), seen: text };
    });
    assert.deepEqual((await h.fileList(page))['zad4.dat'].bytes, [0x31, 0x0a]);
  });
  await context.close();
});

test('a program that does not load: missing from the folder, or out of reach with the network down, with a retry', async (t) => {
  const cases = [
    ['over http, the network failing', (r) => r.abort('internetdisconnected'), 'offline'],
    ['over http, not found', (r) => r.respond({ status: 404, body: '' }), 'missing'],
  ];
  for (const [name, fail, key] of cases) {
    for (const lang of ['en', 'uk', 'ru']) {
      await t.test(`${name} (${lang})`, async () => {
        const context = await env.browser.createBrowserContext();
        const page = await context.newPage();
        page.on('pageerror', (err) => pageErrors.push(String(err)));
        let failing = true;
        await page.setRequestInterception(true);
        page.on('request', (r) => (failing && /\/polyval\.js$/.test(r.url()) ? fail(r) : r.continue()));
        await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'languages', { get: () => [l] }), lang);
        await page.goto(server.url + 'index.html?program=polyval');
        await h.waitFor('the message', async () => {
          const text = await page.$eval('#run-status', (p) => p.textContent);
          return { ok: text.startsWith(TEXTS[lang][key].replace(/\{0\}/g, 'polyval')), seen: text };
        });
        const retry = await page.$('#run-retry');
        assert.equal(!!retry, key === 'offline');
        if (retry) {
          assert.equal(await page.$eval('#run-retry', (b) => b.textContent), TEXTS[lang].retry);
          failing = false;
          await page.click('#run-retry');
          await h.waitPrompts(page, 1);
        }
        await context.close();
      });
    }
  }
  await t.test('from disk, the file missing', async () => {
    const copy = path.join(h.tempDir('dosnum-missing-'), 'site');
    fs.cpSync(site, copy, { recursive: true });
    fs.rmSync(path.join(copy, 'polyval.js'));
    const page = await env.browser.newPage();
    await page.goto('file://' + copy + '/index.html?program=polyval');
    await h.waitFor('the message', async () => {
      const text = await page.$eval('#run-status', (p) => p.textContent);
      return { ok: text === TEXTS.en.missing.replace(/\{0\}/g, 'polyval'), seen: text };
    });
    assert.equal(await page.$('#run-retry'), null);
    await page.close();
    // The copy's requests are its own folder's, not the site's that the last test looks at.
    for (let i = env.requests.length - 1; i >= 0; i--) if (env.requests[i].startsWith('file://' + copy + '/')) env.requests.splice(i, 1);
  });
});

test('files survive a browser restart', async () => {
  // The default context is the profile on disk: write there, close chromium, start it again.
  const one = await h.launch();
  const p1 = await one.browser.newPage();
  await p1.goto(server.url + 'index.html?program=matcount');
  await h.waitPrompts(p1, 1);
  await h.focusTerminal(p1);
  await h.command(p1, 'write zad4.res restart-proof', 1);
  await p1.waitForSelector('#file-list li[data-name="zad4.res"]');
  await one.browser.close();
  const two = await h.launch(one.userDataDir);
  try {
    const p2 = await two.browser.newPage();
    await p2.goto(server.url + 'index.html');
    await p2.waitForSelector('#file-list li[data-name="zad4.res"]');
    const files = await h.fileList(p2);
    assert.equal(Buffer.from(files['zad4.res'].bytes).toString(), 'restart-proof');
    assert.deepEqual(files['zad4.dat'].bytes, example('zad4.dat'));
  } finally {
    await two.browser.close();
  }
});

test('the graph window on a desktop: the picture\'s pixels at the largest whole scale, crisp; a key, a tap or Close ends the wait', async (t) => {
  const { page, context } = await openProgram('tabgraph');
  const cases = [
    // picture size, how the wait is ended, what the program is told
    [[64, 48], 'key', async () => page.keyboard.press('q')],
    [[300, 200], 'close', async () => page.click('#graph-close')],
    [[2000, 20], 'key', async () => page.keyboard.press('Escape')],
    // Enter on Close is Close's.
    [[50, 50], 'close', async () => page.keyboard.press('Enter')],
    [[40, 30], 'key', async () => page.click('#graph-canvas')],
  ];
  let prompts = 1;
  for (const [[w, hgt], how, end] of cases) {
    await t.test(`${w} x ${hgt}, ended by ${how}`, async () => {
      await h.command(page, `window ${w} ${hgt}`);
      await page.waitForSelector('#graph:not([hidden])');
      const shown = await page.evaluate(() => {
        const c = document.getElementById('graph-canvas');
        const style = getComputedStyle(c);
        const box = c.getBoundingClientRect();
        return {
          width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height,
          rendering: style.imageRendering, viewport: [innerWidth, innerHeight],
          room: JSON.parse(c.dataset.room),
          pixels: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data),
        };
      });
      assert.equal(shown.width, w);
      assert.equal(shown.height, hgt);
      const expected = await page.evaluate((pw, ph) => Array.from(window.fakePicture(pw, ph)), w, hgt);
      assert.ok(shown.pixels.length === expected.length && shown.pixels.every((v, i) => v === expected[i]), 'canvas pixels differ from the picture');
      assert.equal(shown.rendering, 'pixelated');
      const scale = shown.cssWidth / w;
      // A whole scale where one fits; a picture too large for any is made to fit the room.
      if (w > shown.room[0] || hgt > shown.room[1]) {
        assert.ok(scale < 1 && Math.abs(Math.max(shown.cssWidth / shown.room[0], shown.cssHeight / shown.room[1]) - 1) < 0.01, `scale ${scale}`);
      } else {
        assert.ok(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
      }
      assert.ok(Math.abs(shown.cssHeight - hgt * scale) < 0.05);
      // Largest: one more would not fit the window's room (unless even 1 does not).
      if (scale >= 1 && w * (scale + 1) <= shown.room[0]) assert.ok(hgt * (scale + 1) > shown.room[1], `scale ${scale} is not the largest`);
      await end();
      prompts += 1;
      await h.waitPrompts(page, prompts);
      assert.equal(await page.$eval('#graph', (g) => g.hidden), true);
      assert.match(await h.bufferText(page), new RegExp(`^window ended by ${how}$`, 'm'));
    });
  }
  // The key that ended the wait went to nobody else.
  assert.doesNotMatch(await h.bufferText(page), /unknown/);
  await context.close();
});

test('a 10^5-line table reaches the terminal whole; a 1 MB paste is cut as a tty cuts a line', async () => {
  const { page, context } = await openProgram('tabgraph');
  await h.command(page, 'flood 100000');
  // The scrollback keeps the last 10000 lines: the table's end, then the next prompt.
  const text = await h.waitScreen(page, /\nline 99999\n\?\s*$/, h.bufferText);
  assert.match(text, /\nline 99998\nline 99999\n\?\s*$/);
  await page.evaluate(() => window.dosnumPage.term.paste('echo ' + '9'.repeat(1 << 20)));
  await page.keyboard.press('Enter');
  const after = await h.waitScreen(page, /got \d+ bytes/);
  assert.match(after, new RegExp(`got ${LINE_MAX - 1 - 'echo '.length} bytes: \\[9{20}\\.\\.\\.9{10}\\]`));
  await context.close();
});

test('without IndexedDB the programs run on files in memory, and the page says so in one line', async () => {
  const { page, context } = await openProgram('matcount', '', { noStorage: true });
  assert.equal(await page.$eval('#storage-note', (p) => (p.hidden ? '' : p.textContent)), TEXTS.en.storageNone);
  assert.match(await h.bufferText(page), /^files input\.txt:4 zad4\.dat:23$/m);
  await h.command(page, 'write zad4.res in-memory', 1);
  await page.waitForSelector('#file-list li[data-name="zad4.res"]');
  assert.equal(Buffer.from((await h.fileList(page))['zad4.res'].bytes).toString(), 'in-memory');
  await context.close();
});

test('storage that refuses a write: the file is kept in memory, and the page says so', async () => {
  const { page, context } = await openProgram('matcount');
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (value && value.name === 'zad4.res') throw new DOMException('full', 'QuotaExceededError');
      return put.call(this, value, key);
    };
  });
  await h.command(page, 'write zad4.res kept', 1);
  await page.waitForSelector('#file-list li[data-name="zad4.res"]');
  assert.equal(Buffer.from((await h.fileList(page))['zad4.res'].bytes).toString(), 'kept');
  assert.equal(await page.$eval('#storage-note', (p) => (p.hidden ? '' : p.textContent)), TEXTS.en.storageFull.replace('{0}', 'zad4.res'));
  // The next run is given it.
  await h.command(page, 'exit 0');
  await h.waitScreen(page, /\[exit status 0\]/, h.bufferText);
  await page.keyboard.press('Enter');
  await h.waitScreen(page, /^files input\.txt:4 zad4\.dat:23 zad4\.res:4$/m, h.bufferText);
  await context.close();
});

test('a second tab sees a file the first one wrote', async () => {
  const context = await env.browser.createBrowserContext();
  const { page: first } = await openProgram('matcount', '', { context });
  const { page: second } = await open('', { context });
  await h.command(first, 'write zad4.res from-the-first-tab', 1);
  await second.waitForSelector('#file-list li[data-name="zad4.res"]');
  assert.equal(Buffer.from((await h.fileList(second))['zad4.res'].bytes).toString(), 'from-the-first-tab');
  await context.close();
});

test('index.html opened from disk works, and no request leaves the site\'s folder', async () => {
  const page = await env.browser.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const base = 'file://' + site + '/';
  await page.goto(base + 'index.html?program=polyval');
  await h.waitPrompts(page, 1);
  await h.focusTerminal(page);
  await h.command(page, 'echo from disk', 1);
  await h.waitScreen(page, /got 9 bytes: \[from disk\]/);
  assert.match(await h.bufferText(page), /^files input\.txt:4 zad4\.dat:23$/m);
  await page.close();
  assert.deepEqual(h.outsideSite(requests, base), []);
  assert.ok(requests.includes(base + 'polyval.js'));
  // Everything every page of this run asked for, over http.
  assert.deepEqual(h.outsideSite(env.requests.filter((u) => !u.startsWith(base)), server.url), []);
  assert.ok(server.requests.length > 0);
  assert.deepEqual(server.requests.filter((u) => !/^\/[\w.-]+(\?.*)?$/.test(u)), []);
});

// Last, after every page above has run.
test('no script error on any page', () => {
  assert.deepEqual(pageErrors, []);
});
