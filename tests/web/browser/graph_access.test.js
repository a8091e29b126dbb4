// The graph for those who cannot see it (web/site/graph_description.js, graph_sound.js,
// graph_access.js), on a test page of its own, fed the real tabgraph's graphData (run under node
// through the scripted host, MODULES_DIR as for real_programs.test.js): the description against
// the table the program printed, in Ukrainian, Russian and English; the sound rendered through
// an OfflineAudioContext, its pitch, pan and timbre measured against y and x; the slider's keys
// and texts; the controls' size and focus.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const modules = h.realModulesDir();
const skip = modules ? false : 'no program modules given (MODULES_DIR or DOSNUM_WEB_MODULES)';

// The dialogues: a, b, h as typed, and what the description's plurals must say.
const DIALOGUES = {
  wide: { a: '-12', b: '12', h: '0.7', words: { uk: ['35 точок', '6 разів'], ru: ['35 точек', '6 раз'], en: ['35 samples', '6 times'] } },
  few: { a: '1', b: '3.5', h: '0.75', words: { uk: ['4 точки', '1 раз:'], ru: ['4 точки', '1 раз:'], en: ['4 samples', '1 time:'] } },
  one: { a: '2', b: '2', h: '1', words: { uk: ['1 точка'], ru: ['1 точка'], en: ['1 sample'] } },
  // Many samples at the top print as y = 1.000: told as one run of x.
  dense: { a: '-1', b: '1', h: '0.01', words: { uk: ['x від '], ru: ['x от '], en: ['x from '] } },
  // Five samples, two sign changes among them; sin(x)/x crosses zero six times on [-12, 12].
  sparse: { a: '-12', b: '12', h: '5', words: { uk: ['1 раз:', 'ще 5 разів'], ru: ['1 раз:', 'ещё 5 раз'], en: ['1 time:', '5 more times'] } },
};

let server;
let env;
let page;
const runs = {};

async function runTabgraph(d) {
  const { makeHost, runProgram } = await import(path.join(h.TOP, 'tests/web/node_host.mjs'));
  const input = new TextEncoder().encode(`${d.a}\n${d.b}\n${d.h}\nk`);
  const r = makeHost({ input, streams: 'terminal', window: true, pageCalls: true, env: { LC_ALL: 'C.UTF-8', TERM: 'xterm-256color' } });
  const status = await runProgram(path.join(modules, 'tabgraph.js'), [], r);
  assert.equal(status, 0);
  const data = r.events.find((e) => e.graphData).graphData;
  const table = r.stdout().toString().split('\n').filter((l) => l.startsWith('x = ')).map((l) => {
    const m = /^x = (\S+)\t y = (\S+)$/.exec(l);
    return { xText: m[1], yText: m[2] };
  });
  return { data, table };
}

// What the table says, read from its printed lines alone.
function fromTable(table) {
  const values = table.map((l) => Number(l.yText));
  const top = Math.max(...values), bottom = Math.min(...values);
  // The runs of neighbouring lines printing the value, by their ends.
  const at = (v) => {
    const runs = [];
    table.forEach((l, k) => {
      if (Number(l.yText) !== v) return;
      if (k > 0 && Number(table[k - 1].yText) === v) runs[runs.length - 1][1] = l.xText;
      else runs.push([l.xText, l.xText]);
    });
    return runs.flatMap(([from, to]) => (from === to ? [`x = ${from}`] : [from, to]));
  };
  const crossings = [];
  for (let k = 1; k < table.length; ++k)
    if (table[k - 1].yText.startsWith('-') !== table[k].yText.startsWith('-')) crossings.push([table[k - 1].xText, table[k].xText]);
  const largest = table.map((l) => l.yText.replace('-', '')).sort((p, q) => Number(q) - Number(p))[0];
  return { highest: [table[values.indexOf(top)].yText, at(top)], lowest: [table[values.indexOf(bottom)].yText, at(bottom)], crossings, largest };
}

// Each expected piece appears, in this order.
function inOrder(text, pieces) {
  let from = 0;
  for (const p of pieces) {
    const k = text.indexOf(p, from);
    assert.ok(k >= 0, `${JSON.stringify(p)} after position ${from} in ${JSON.stringify(text)}`);
    from = k + p.length;
  }
}

test.before(async () => {
  if (skip) return;
  for (const [name, d] of Object.entries(DIALOGUES)) runs[name] = await runTabgraph(d);
  const root = h.tempDir('dosnum-graph-access-');
  for (const f of ['graph_description.js', 'graph_sound.js', 'graph_access.js', 'style.css'])
    fs.copyFileSync(path.join(h.WEB, 'site', f), path.join(root, f));
  fs.copyFileSync(path.join(__dirname, 'graph_access.html'), path.join(root, 'index.html'));
  server = await h.serve(root);
  env = await h.launch();
  page = await h.newPage(env);
  await page.goto(server.url + 'index.html');
});

test.after(async () => {
  if (env) await env.browser.close();
  if (server) await server.close();
  h.cleanup();
});

test('the description gives the table\'s numbers, in three languages', { skip }, async () => {
  for (const [name, d] of Object.entries(DIALOGUES)) {
    const { data, table } = runs[name];
    const t = fromTable(table);
    const first = table[0].xText, last = table[table.length - 1].xText;
    for (const lang of ['uk', 'ru', 'en']) {
      const text = await page.evaluate((x, l) => window.dosnumGraphAccess.describe(x, l), data, lang);
      const where = `${name}/${lang}: ${text}`;
      inOrder(text, ['sin(x)/x', `[${first}, ${Number(d.b).toFixed(3)}]`, d.h, `x = ${first}`, `x = ${last}`]);
      for (const w of d.words[lang]) assert.ok(text.includes(w), `${JSON.stringify(w)} in ${where}`);
      inOrder(text, [lang === 'en' ? `|y|, ${t.largest}` : `|y| = ${t.largest}`]);
      inOrder(text, [`y = ${t.highest[0]}`, ...t.highest[1]]);
      if (t.lowest[0] !== t.highest[0]) inOrder(text, [`y = ${t.lowest[0]}`, ...t.lowest[1]]);
      inOrder(text, t.crossings.slice(0, 5).flat().map((x) => `x = ${x}`));
      if (t.crossings.length === 0) assert.match(text, /не перетинає|не пересекает|does not cross/, where);
    }
  }
  // The English text whole, for one table built from its lines alone.
  const { table } = runs.few;
  const t = fromTable(table);
  const text = await page.evaluate((x) => window.dosnumGraphAccess.describe(x, 'en'), runs.few.data);
  assert.equal(text, [
    `Graph of y = sin(x)/x on the interval [${table[0].xText}, 3.500] with step 0.75; the table runs from x = ${table[0].xText} to x = ${table[3].xText}.`,
    'The graph shows 4 samples of the table, circles on the curve.',
    `The scale is set by the largest |y|, ${t.largest}: y = ${t.largest} is at the top edge, y = -${t.largest} at the bottom.`,
    `Highest: y = ${t.highest[0]} at ${t.highest[1][0]}.`,
    `Lowest: y = ${t.lowest[0]} at ${t.lowest[1][0]}.`,
    `The curve crosses the x axis 1 time: between x = ${t.crossings[0][0]} and x = ${t.crossings[0][1]}.`,
  ].join(' '));
});

test('attached: the description announced, the slider steps through the samples by its keys', { skip }, async () => {
  const { data, table } = runs.wide;
  await page.evaluate((x) => {
    window.attached = window.dosnumGraphAccess.attach(document.getElementById('graph-access'), x, 'uk');
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.target.getAttribute('role')]));
  }, data);
  const described = await page.waitForFunction(() => document.getElementById('graph-description').textContent).then((j) => j.jsonValue());
  assert.equal(described, await page.evaluate((x) => window.dosnumGraphAccess.describe(x, 'uk'), data));
  assert.equal(await page.$eval('#graph-description', (e) => e.getAttribute('aria-live')), 'polite');

  const said = (k) => `x = ${table[k].xText}, y = ${table[k].yText}`;
  const slider = async () => page.$eval('[role="slider"]', (e) => [e.getAttribute('aria-valuetext'), e.value, e.max, e.labels[0].textContent]);
  assert.deepEqual(await slider(), [said(0), '0', String(table.length - 1), 'Точки таблиці']);
  await page.focus('[role="slider"]');
  const steps = [['ArrowRight', 1], ['ArrowRight', 2], ['ArrowLeft', 1], ['End', table.length - 1], ['ArrowUp', table.length - 1],
                 ['Home', 0], ['ArrowDown', 0], ['PageUp', null]];
  for (const [key, k] of steps) {
    await page.keyboard.press(key);
    const [text, value] = await slider();
    if (k === null) assert.ok(Number(value) > 0 && text === said(Number(value)), `${key}: ${text}`);
    else assert.deepEqual([text, value], [said(k), String(k)], key);
  }
  // The keys reach the page, from an element it can tell by its role.
  assert.deepEqual(await page.evaluate(() => window.keysSeen.map((k) => k[1])), steps.map(() => 'slider'));

  // Every control at least 44 x 44 CSS px, with a focus outline when reached by Tab.
  const sizes = await page.$$eval('#graph-access button, #graph-access input', (els) => els.map((e) => {
    const r = e.getBoundingClientRect();
    return [e.tagName, r.width, r.height];
  }));
  assert.equal(sizes.length, 2);
  for (const [tag, w, ht] of sizes) assert.ok(w >= 44 && ht >= 44, `${tag} ${w} x ${ht}`);
  await page.focus('.graph-access-play');
  await page.keyboard.press('Tab');
  const outline = await page.evaluate(() => {
    const e = document.activeElement;
    return [e.getAttribute('role'), getComputedStyle(e).outlineStyle, parseFloat(getComputedStyle(e).outlineWidth)];
  });
  assert.deepEqual(outline.slice(0, 2), ['slider', 'solid']);
  assert.ok(outline[2] >= 2);
  const named = await page.$eval('.graph-access-play', (e) => [e.textContent, e.getAttribute('aria-describedby') && document.getElementById(e.getAttribute('aria-describedby')).textContent]);
  assert.equal(named[0], 'Прослухати криву');
  assert.ok(named[1].length > 10);

  await page.evaluate(() => window.attached.detach());
  assert.equal(await page.$('#graph-description'), null);
});

test('the sound: pitch with y, pan with x, the square wave only where y < 0', { skip }, async () => {
  const { data } = runs.wide;
  const seconds = 4;
  const windows = await page.evaluate(async (x, total) => {
    const rate = 44100;
    const context = new OfflineAudioContext(2, Math.ceil(rate * (total + 0.1)), rate);
    const steps = window.dosnumGraphSound.schedule(x, total);
    window.dosnumGraphSound.render(context, steps, context.destination, 0);
    const buffer = await context.startRendering();
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    const group = 20;  // columns a window
    const out = [];
    for (let k = 0; k + group <= steps.length; k += group) {
      const part = steps.slice(k, k + group);
      // The window's middle, a fade's length in from its ends.
      const from = Math.ceil((part[0].time + 0.012) * rate), to = Math.floor((part[group - 1].time + part[group - 1].length - 0.012) * rate);
      let crossings = 0, l2 = 0, r2 = 0, peak = 0, m2 = 0;
      for (let i = from; i < to; ++i) {
        const mono = left[i] + right[i];
        if (i > from && (mono >= 0) !== (left[i - 1] + right[i - 1] >= 0)) ++crossings;
        l2 += left[i] * left[i];
        r2 += right[i] * right[i];
        m2 += mono * mono;
        peak = Math.max(peak, Math.abs(mono));
      }
      const n = to - from;
      out.push({
        y: part.reduce((s, p) => s + p.y, 0) / group,
        signs: new Set(part.map((p) => p.y < 0)).size === 1 ? (part[0].y < 0 ? 'negative' : 'positive') : 'mixed',
        hz: crossings / 2 / (n / rate),
        pan: (Math.sqrt(r2) - Math.sqrt(l2)) / (Math.sqrt(r2) + Math.sqrt(l2)),
        crest: Math.sqrt(m2 / n) / peak,
      });
    }
    return out;
  }, data, seconds);
  assert.ok(windows.length >= 20, `${windows.length} windows`);

  // Pitch: of two windows, the one with the higher y sounds higher.
  let rises = 0, falls = 0;
  for (let i = 0; i < windows.length; ++i) {
    if (i > 0 && windows[i].y > windows[i - 1].y + 0.05 * data.max) ++rises;
    if (i > 0 && windows[i].y < windows[i - 1].y - 0.05 * data.max) ++falls;
    for (let j = 0; j < windows.length; ++j) {
      if (windows[i].y > windows[j].y + 0.05 * data.max)
        assert.ok(windows[i].hz > windows[j].hz, `y ${windows[i].y} at ${windows[i].hz} Hz, y ${windows[j].y} at ${windows[j].hz} Hz`);
    }
  }
  assert.ok(rises >= 3 && falls >= 3, `${rises} rises, ${falls} falls`);
  assert.ok(Math.min(...windows.map((w) => w.hz)) > 200 && Math.max(...windows.map((w) => w.hz)) < 900);

  // Pan: left to right as x goes.
  for (let i = 1; i < windows.length; ++i) assert.ok(windows[i].pan > windows[i - 1].pan, `pan ${windows[i - 1].pan} then ${windows[i].pan}`);
  assert.ok(windows[0].pan < -0.8 && windows[windows.length - 1].pan > 0.8);

  // Timbre: a square wave's RMS is near its peak (0.84 here, band-limited), a sine's 0.71 of it.
  const negative = windows.filter((w) => w.signs === 'negative'), positive = windows.filter((w) => w.signs === 'positive');
  assert.ok(negative.length >= 3 && positive.length >= 3);
  for (const w of negative) assert.ok(w.crest > 0.8, `crest ${w.crest} where y < 0`);
  for (const w of positive) assert.ok(w.crest < 0.75, `crest ${w.crest} where y >= 0`);
});
