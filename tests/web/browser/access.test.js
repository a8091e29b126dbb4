// The page for a phone, a keyboard alone and a screen reader, with the fake program behind each
// name: the terminal's font and size at phone sizes (touch), the answer line's keyboard and a
// phone keyboard's ways of typing (key code 229 with the text inserted, composition), the key
// wait's control, the graph window's size and keys, a keyboard-only walk through the page, line
// editing and paste compared with the bytes the program read, and axe-core on each state.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const { TEXTS } = require(path.join(h.WEB, 'site', 'strings.js'));

const AXE = fs.readFileSync(path.join(h.WEB, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const WCAG = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];
const hex = (s) => Buffer.from(s).toString('hex');

const shared = h.fakeSiteForTests(test);

// A page in a context of its own at this size; touch for a phone.
async function open(query, [width, height, scale, touch], options = {}) {
  const context = await shared.env.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(String(err)));
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: !!touch });
  if (touch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  if (options.noStorage) {
    await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
  }
  await page.goto(shared.server.url + 'index.html' + query);
  await page.waitForSelector('#file-list li');
  if (/program=/.test(query)) await h.waitPrompts(page, 1);
  return { page, context, cdp, errors };
}

// What the fake program read as the answer to "number": its bytes in hex.
async function numberRead(page, n) {
  const text = await h.waitCount(page, /^number [0-9a-f]*$/m, n);
  return text.match(/^number [0-9a-f]*$/gm)[n - 1].split(' ').pop();
}

const PHONES = [[320, 568, 2, true], [360, 640, 3, true], [390, 844, 3, true], [844, 390, 3, true]];

test('a phone: a legible terminal of the screen\'s size, the prompt in sight, no sideways scroll', async (t) => {
  for (const size of PHONES) {
    await t.test(size.slice(0, 2).join(' x '), async () => {
      const { page, context, errors } = await open('?program=polyval', size);
      const shown = await page.evaluate(() => {
        const term = window.dosnumPage.term;
        const rows = document.querySelector('.xterm-rows');
        const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
        const answer = document.getElementById('answer').getBoundingClientRect();
        const cursorY = screen.top + (term.buffer.active.cursorY + 0.5) * (screen.height / term.rows);
        return {
          font: parseFloat(getComputedStyle(rows).fontSize), cols: term.cols, rows: term.rows,
          scrollWidth: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight,
          cursorY, answer: [answer.top, answer.bottom], screenRight: screen.right,
        };
      });
      assert.ok(shown.font >= 13, `font ${shown.font}`);
      assert.ok(shown.cols <= 80 && shown.rows <= 25 && shown.cols >= 20, `${shown.cols} x ${shown.rows}`);
      assert.ok(shown.scrollWidth <= shown.width, `scrollWidth ${shown.scrollWidth}`);
      assert.ok(shown.screenRight <= shown.width);
      assert.ok(shown.cursorY > 0 && shown.cursorY < shown.height, `prompt at ${shown.cursorY}`);
      assert.ok(shown.answer[0] >= 0 && shown.answer[1] <= shown.height, `answer at ${shown.answer}`);
      // The program is told the size it is shown in.
      await page.keyboard.type('size');
      await page.keyboard.press('Enter');
      const told = JSON.parse((await h.waitScreen(page, /^size \{.*\}$/m, h.bufferText)).match(/^size (\{.*\})$/m)[1]);
      assert.deepEqual([told.cols, told.rows], [shown.cols, shown.rows]);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

test('a change of size mid-run (a phone turned) is told to the program once', async () => {
  const { page, context, cdp } = await open('?program=polyval', PHONES[2]);
  const resized = () => page.evaluate(() => window.dosnumHostSeen.resized());
  await page.evaluate(() => { window.dosnumHostSeen = null; });
  // The host the program holds: taken through a wrapped factory on the next run.
  await page.evaluate(() => {
    const factory = window.dosnum_polyval;
    window.dosnum_polyval = (m) => { window.dosnumHostSeen = m.dosnumHost; return factory(m); };
    window.dosnumPage.start('polyval', true);
  });
  await h.waitPrompts(page, 1);
  assert.equal(await resized(), false);
  const before = await page.evaluate(() => window.dosnumPage.term.cols);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true });
  await h.waitFor('the new size', async () => {
    const cols = await page.evaluate(() => window.dosnumPage.term.cols);
    return { ok: cols !== before, seen: String(cols) };
  });
  assert.equal(await resized(), true);
  assert.equal(await resized(), false);
  await context.close();
});

test('a phone\'s keyboard: a number question opens digits; 229 keys, inserted text and composition give the typed bytes', async () => {
  const { page, context, cdp } = await open('?program=polyval', PHONES[2]);
  const field = () => page.$eval('#answer', (e) => ({
    mode: e.inputMode, hint: e.enterKeyHint, value: e.value, minus: !document.getElementById('answer-minus').hidden,
  }));
  assert.deepEqual(await field(), { mode: '', hint: '', value: '', minus: false });
  await page.keyboard.type('number real');
  await page.keyboard.press('Enter');
  await h.waitScreen(page, /number\? $/m, h.bufferText);
  assert.deepEqual(await field(), { mode: 'decimal', hint: 'send', value: '', minus: true });
  // As Android's keyboards type: key code 229, then the text inserted.
  const key229 = async (text) => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    await cdp.send('Input.insertText', { text });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  };
  await page.focus('#answer');
  await page.tap('#answer-minus');
  for (const ch of '2,5') await key229(ch);
  // A word composed (IME), then committed.
  await cdp.send('Input.imeSetComposition', { text: '0', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: '01', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.insertText', { text: '01' });
  assert.equal((await field()).value, '-2,501');
  await page.keyboard.press('Enter');
  assert.equal(await numberRead(page, 1), hex('-2,501\n'));
  // The echo is what was typed, and the keyboard is for text again.
  assert.match(await h.bufferText(page), /^number\? -2,501$/m);
  assert.deepEqual(await field(), { mode: '', hint: '', value: '', minus: false });
  await context.close();
});

test('a key wait on a phone: a large Continue, a tap on it or on the terminal, or a soft key, is the key', async (t) => {
  const { page, context, cdp } = await open('?program=polyval', PHONES[1]);
  const ways = [
    ['Continue', async () => page.tap('#key-button'), '0a'],
    ['a tap on the terminal', async () => page.tap('#terminal'), '0a'],
    ['a soft key (229)', async () => {
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
      await cdp.send('Input.insertText', { text: 'k' });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    }, '6b'],
  ];
  let n = 0;
  for (const [name, press, key] of ways) {
    await t.test(name, async () => {
      await page.keyboard.type('key');
      await page.keyboard.press('Enter');
      await h.waitKeyMode(page);
      const button = await page.$eval('#key-button', (b) => {
        const r = b.getBoundingClientRect();
        return { width: r.width, height: r.height, text: b.textContent, visible: r.bottom <= innerHeight && r.top >= 0 };
      });
      assert.ok(button.width >= 44 && button.height >= 44, JSON.stringify(button));
      assert.equal(button.text, TEXTS.en.continue);
      assert.ok(button.visible);
      await press();
      n += 1;
      await h.waitCount(page, new RegExp(`^key ${key}$`, 'm'), ways.slice(0, n).filter((w) => w[2] === key).length);
      assert.equal(await page.$eval('#key-wait', (k) => k.hidden), true);
    });
  }
  await context.close();
});

test('the graph window on a phone fills the screen, its shape kept; its own keys do not end the wait', async (t) => {
  for (const size of PHONES) {
    await t.test(size.slice(0, 2).join(' x '), async () => {
      const { page, context } = await open('?program=tabgraph', size);
      await page.keyboard.type('window 640 480');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#graph:not([hidden])');
      const shown = await page.$eval('#graph-canvas', (c) => {
        const r = c.getBoundingClientRect();
        return { width: r.width, height: r.height, vw: innerWidth, vh: innerHeight, rendering: getComputedStyle(c).imageRendering,
                 label: c.getAttribute('aria-label'), role: c.getAttribute('role'), hint: document.getElementById('graph-hint').getBoundingClientRect().height };
      });
      if (size[0] < size[1]) assert.ok(shown.width >= 0.9 * shown.vw, `width ${shown.width} of ${shown.vw}`);
      else assert.ok(shown.height >= 0.8 * shown.vh, `height ${shown.height} of ${shown.vh}`);
      assert.ok(shown.width <= shown.vw && shown.height <= shown.vh);
      assert.ok(Math.abs(shown.width / shown.height - 4 / 3) < 0.01);
      assert.equal(shown.rendering, 'pixelated');
      assert.equal(shown.role, 'img');
      assert.equal(shown.label, TEXTS.en.graphLabel);
      assert.ok(shown.hint > 0, 'the hint shows');
      // Tab moves among the window's controls; the wait goes on.
      await page.keyboard.press('Tab');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await page.evaluate(() => !!window.dosnumPage.graph.waiting), true);
      assert.equal(await page.evaluate(() => !!document.activeElement.closest('#graph')), true);
      await page.tap('#graph-canvas');
      await h.waitScreen(page, /^window ended by key$/m, h.bufferText);
      await context.close();
    });
  }
});

test('the graph window gives graph_access.js its container, data and language, and detaches it on close', async () => {
  const { page, context } = await open('?program=tabgraph', [1280, 800, 1, false]);
  await page.evaluate(() => {
    window.accessCalls = [];
    window.dosnumGraphAccess = {
      attach(container, data, lang) {
        const slider = document.createElement('div');
        slider.setAttribute('role', 'slider');
        slider.tabIndex = 0;
        slider.setAttribute('aria-label', 'samples');
        slider.addEventListener('keydown', (ev) => window.accessCalls.push('key ' + ev.key));
        container.appendChild(slider);
        window.accessCalls.push(['attach', container.id, data, lang]);
        return { detach() { window.accessCalls.push('detach'); } };
      },
    };
  });
  await page.keyboard.type('window 64 48');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#graph-access [role="slider"]');
  assert.equal(await page.$eval('#graph-canvas', (c) => c.getAttribute('aria-describedby')), 'graph-access');
  await page.focus('#graph-access [role="slider"]');
  for (const key of ['ArrowRight', 'Home', 'PageDown']) await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => !!window.dosnumPage.graph.waiting), true);
  await page.keyboard.press('x');
  await h.waitScreen(page, /^window ended by key$/m, h.bufferText);
  assert.deepEqual(await page.evaluate(() => window.accessCalls), [
    ['attach', 'graph-access', { fake: 'tabgraph', width: 64, height: 48 }, 'en'],
    'key ArrowRight', 'key Home', 'key PageDown', 'detach',
  ]);
  await context.close();
});

test('a keyboard alone: Tab leaves the answer line and reaches every control, each with its focus shown', async () => {
  const { page, context } = await open('?program=polyval', [1280, 800, 1, false]);
  await page.focus('#answer');
  const seen = [];
  for (let i = 0; i < 30; i++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return { id: el.id || el.className || el.tagName, outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
    });
    if (at.id === 'answer') break;
    // Past the last control, the focus leaves the document before it comes round again.
    if (at.id !== 'BODY') seen.push(at);
  }
  const ids = seen.map((s) => s.id);
  for (const wanted of ['answer-send', 'file-link', 'small edit', 'small remove', 'upload', 'restore']) {
    assert.ok(ids.includes(wanted), `${wanted} not reached: ${ids}`);
  }
  assert.deepEqual(seen.filter((s) => !s.outline), [], 'focus not shown');
  // Shift+Tab goes back out of the answer line too.
  await page.focus('#answer');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'answer');
  assert.doesNotMatch(await h.bufferText(page), /\x1b|\^\[/);
  await context.close();
});

test('line editing and paste: the program reads the edited line, and no editing key\'s sequence', async (t) => {
  const { page, context } = await open('?program=polyval', [1280, 800, 1, false]);
  await context.overridePermissions(shared.server.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const keys = (list) => list.reduce((p, k) => p.then(() => page.keyboard.press(k)), Promise.resolve());
  const withKey = async (mod, key) => {
    await page.keyboard.down(mod);
    await page.keyboard.press(key, key === 'v' || key === 'Insert' ? { commands: ['paste'] } : {});
    await page.keyboard.up(mod);
  };
  const cases = [
    ['Left, Backspace, Home, Delete, End', async () => {
      await page.keyboard.type('number 12345');
      await page.keyboard.press('Enter');
      await page.keyboard.type('1.5-7');
      await keys(['ArrowLeft', 'ArrowLeft', 'Backspace', 'Home', 'Delete', 'End']);
      await page.keyboard.type('9');
    }, '.-79'],
    ['Right and typing in the middle', async () => {
      await page.keyboard.type('number');
      await page.keyboard.press('Enter');
      await page.keyboard.type('13');
      await keys(['Home', 'ArrowRight']);
      await page.keyboard.type('2');
    }, '123'],
    ['Ctrl+V', async () => {
      await page.keyboard.type('number');
      await page.keyboard.press('Enter');
      await page.evaluate(() => navigator.clipboard.writeText('-0.25'));
      await page.keyboard.type('x');
      await withKey('Control', 'v');
    }, 'x-0.25'],
    ['Shift+Insert', async () => {
      await page.keyboard.type('number');
      await page.keyboard.press('Enter');
      await page.evaluate(() => navigator.clipboard.writeText('7'));
      await withKey('Shift', 'Insert');
    }, '7'],
    ['Up recalls the earlier answers, Down goes back', async () => {
      await page.keyboard.type('number');
      await page.keyboard.press('Enter');
      // The answers so far, newest first: number, 7, number, x-0.25, ...
      await keys(['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown']);
    }, 'number'],
  ];
  let n = 0;
  for (const [name, typing, line] of cases) {
    await t.test(name, async () => {
      await h.waitPrompts(page, n + 1);
      await typing();
      await page.keyboard.press('Enter');
      n += 1;
      assert.equal(await numberRead(page, n), hex(line + '\n'));
    });
  }
  await t.test('a paste of several lines gives each line as typed', async () => {
    await h.waitPrompts(page, n + 1);
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/plain', 'echo one\necho two\r\nech');
      document.getElementById('answer').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    });
    await page.keyboard.type('o three');
    await page.keyboard.press('Enter');
    const text = await h.waitScreen(page, /got 5 bytes: \[three\]/, h.bufferText);
    // Read line by line; echoed at once, as a tty echoes what is typed ahead.
    assert.deepEqual(text.match(/got \d+ bytes: \[\w+\]/g), ['got 3 bytes: [one]', 'got 3 bytes: [two]', 'got 5 bytes: [three]']);
    assert.match(text, /^\? echo one\necho two\nech/m);
  });
  assert.doesNotMatch(await h.bufferText(page), /\x1b|\^\[/);
  await context.close();
});

// axe-core on a state of the page: its violations of WCAG 2.0-2.2 A and AA, and what it could
// not decide (looked at by hand).
async function axe(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(AXE);
  return page.evaluate(async (tags) => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    const brief = (list) => list.map((r) => `${r.id}: ${r.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    return { violations: brief(result.violations), incomplete: brief(result.incomplete) };
  }, WCAG);
}

test('axe-core: no WCAG A or AA violation in any state, at a phone\'s size and a desktop\'s', async (t) => {
  for (const size of [PHONES[2], [1280, 800, 1, false]]) {
    const states = [
      ['the first view', '', async () => {}],
      ['mid-dialogue', '?program=polyval', async (page) => {
        await h.command(page, 'echo 1', 1);
      }],
      ['a key wait', '?program=polyval', async (page) => {
        await page.keyboard.type('key');
        await page.keyboard.press('Enter');
        await h.waitKeyMode(page);
      }],
      ['the graph open', '?program=tabgraph', async (page) => {
        await page.keyboard.type('window 640 480');
        await page.keyboard.press('Enter');
        await page.waitForSelector('#graph:not([hidden])');
      }],
      ['the editor open', '', async (page) => {
        await page.click('#file-list li[data-name="input.txt"] button.edit');
      }],
      ['the storage warning', '', async () => {}, { noStorage: true }],
      ['a delete\'s undo notice', '', async (page) => {
        await page.click('#file-list li[data-name="zad4.dat"] button.remove');
        await page.waitForSelector('#file-undo');
      }],
    ];
    for (const [name, query, reach, options] of states) {
      await t.test(`${size[0]} x ${size[1]}: ${name}`, async () => {
        const { page, context } = await open(query, size, options);
        await reach(page);
        const result = await axe(page);
        if (process.env.DOSNUM_AXE_REPORT) console.log(`axe ${size[0]}x${size[1]} ${name}:`, JSON.stringify(result));
        assert.deepEqual(result.violations, []);
        await context.close();
      });
    }
  }
});
