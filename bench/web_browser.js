// The browser half of bench/web.sh: the site in Debian's chromium, headless, served on 127.0.0.1
// by a static server of its own; every time is taken inside the page with performance.now().
//   node bench/web_browser.js SITE WORK
// SITE is the assembled site; WORK a scratch folder (the floor's site and chromium's profile
// go there). Prints the figures; with WEB_BENCH_JSON=FILE also writes them there as JSON.
// (bench/web.sh's first section is the site's size.)
//   2. the first prompt: from the navigation's start to the animation frame in which xterm.js
//      draws the program's first question, on a first visit (a fresh browser context: no cache,
//      no storage) and on a second one (the same context again), against a floor: the same page
//      with a stand-in script that writes the program's first bytes at once;
//   3. the table: 10^5 lines of tabgraph, from the keydown of the last answer's Enter to the
//      write callback of the chunk that holds the last line, against the same chunks written
//      into the same terminal from JavaScript;
//   4. the graph: from the keydown that ends the table's wait to the animation frame after the
//      picture is put on the window's canvas, against the same picture shown from JavaScript.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const [site, work] = process.argv.slice(2);
if (!site || !work) {
  console.error('usage: node bench/web_browser.js SITE WORK');
  process.exit(2);
}
const TOP = path.resolve(__dirname, '..');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const PROMPT_RUNS = +(process.env.PROMPT_RUNS || 11);
const TABLE_RUNS = +(process.env.TABLE_RUNS || 7);
const GRAPH_RUNS = +(process.env.GRAPH_RUNS || 11);
const PROGRAMS = ['tabgraph', 'polyval', 'exprval', 'matcount'];
const WAIT_MS = 120000;
// tabgraph's answers: 10^5 lines (x = 1 to 100000), then its graph of as many samples; and
// the small dialogue of the end-to-end case "symmetric" (four samples).
const TABLE_ANSWERS = ['1', '100000', '1'];
const TABLE_LINES = 100000;
const SMALL_ANSWERS = ['-1', '1', '0.5'];

const puppeteer = require(path.join(TOP, 'web', 'node_modules', 'puppeteer-core'));

// ---- the server -------------------------------------------------------------------------

// The page tests' static server (tests/web/browser/harness.js).
const { serve } = require(path.join(TOP, 'tests', 'web', 'browser', 'harness.js'));

// ---- figures ----------------------------------------------------------------------------

const started = Date.now();
const trace = (what) => { if (process.env.WEB_BENCH_TRACE) console.error(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${what}`); };
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[(s.length - 1) >> 1]; };
const ms = (t) => (t < 10 ? t.toFixed(2) : t < 100 ? t.toFixed(1) : t.toFixed(0)) + ' ms';
const ratio = (a, b) => (a / b).toFixed(2);
const pad = (s, n) => String(s).padEnd(n);
const lpad = (s, n) => String(s).padStart(n);

// ---- in the page ------------------------------------------------------------------------

// Installed before the page's scripts (evaluateOnNewDocument): after the page's own start-up has
// made the terminal, each xterm.js render checks whether the visible rows hold the question;
// the first that does gives its time to the bench through the exposed function.
function promptProbe(needle) {
  document.addEventListener('DOMContentLoaded', () => {
    const term = window.dosnumPage.term;
    let done = false;
    const sub = term.onRender(() => {
      if (done) return;
      const buf = term.buffer.active;
      let text = '';
      for (let y = 0; y < term.rows; y++) {
        const line = buf.getLine(buf.viewportY + y);
        if (line) text += (line.isWrapped ? '' : '\n') + line.translateToString(true);
      }
      if (!text.includes(needle)) return;
      done = true;
      const at = performance.now();
      sub.dispose();
      const nav = performance.getEntriesByType('navigation')[0];
      const script = performance.getEntriesByType('resource').find((r) => /\/(tabgraph|polyval|exprval|matcount)\.js$/.test(r.name));
      window.benchPrompt(JSON.stringify({ at, dom: nav ? nav.domContentLoadedEventEnd : null, script: script ? script.responseEnd : null }));
    });
  });
}

// Installed into the loaded page for the table and the graph: the Enter and the keys, the
// terminal's writes (their bytes and the time of each write callback) and the pictures shown
// (with the animation frame after each).
function recorder() {
  const page = window.dosnumPage;
  const term = page.term;
  const graph = page.graph;
  const write = term.write.bind(term);
  const show = graph.show;
  const w = window.benchRec = {
    write, show, recording: false, chunks: [], done: [], calls: [], enterAt: null, enterIndex: 0, keyAt: null, shownAt: null, picture: null,
  };
  term.write = function (data, callback) {
    if (!w.recording) return write(data, callback);
    const i = w.chunks.length;
    w.chunks.push(typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data));
    w.done.push(null);
    w.calls.push(performance.now());
    return write(data, () => { w.done[i] = performance.now(); if (callback) callback(); });
  };
  graph.show = function (rgba, width, height) {
    const called = performance.now();
    const r = show.call(this, rgba, width, height);
    if (w.recording) {
      w.showCalledAt = called;
      w.picture = { rgba: new Uint8Array(rgba.subarray(0, width * height * 4)), width, height };
      requestAnimationFrame(() => { w.shownAt = performance.now(); });
    }
    return r;
  };
  window.addEventListener('keydown', (ev) => {
    if (!w.recording) return;
    if (ev.key === 'Enter') {
      w.enterAt = performance.now();
      w.enterIndex = w.chunks.length;
    } else {
      w.keyAt = performance.now();
    }
  }, true);
}

// What the running program waits for (harness.js says what it can be).
const state = require(path.join(TOP, 'tests', 'web', 'browser', 'harness.js')).programState;

async function waitState(page, wanted) {
  await page.waitForFunction(`(${state})() === ${JSON.stringify(wanted)}`, { polling: 100, timeout: WAIT_MS });
}

// ---- chromium ---------------------------------------------------------------------------

async function launch() {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', '--disable-default-apps', '--no-default-browser-check',
    '--window-size=1400,1100',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = path.join(work, 'profile');
  fs.mkdirSync(userDataDir, { recursive: true });
  return puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir, args,
    defaultViewport: { width: 1400, height: 1100 },
  });
}

// ---- 2. the first prompt ----------------------------------------------------------------

// The bytes each program writes before it first waits for a line, recorded through the page's
// transcript hook, and the question they end with (the last line that is not empty).
async function firstBytes(browser, url, program) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.evaluateOnNewDocument(() => { window.dosnumTranscript = []; });
  await page.goto(`${url}index.html?program=${program}`);
  await waitState(page, 'line');
  const writes = await page.evaluate(() => window.dosnumTranscript);
  await ctx.close();
  const text = Buffer.concat(writes.map(([, bytes]) => Buffer.from(bytes))).toString()
    .replace(/\x1b\[[0-9;?]*[A-Za-z]/g, '');
  const lines = text.split('\n').map((l) => l.trim()).filter(Boolean);
  return { writes, question: lines[lines.length - 1] };
}

// The floor's site: the page as it is, each program replaced by a script that writes the
// program's first bytes through the same host at once and then waits for a line, as the
// program does at its question.
function floorSite(first) {
  const dir = path.join(work, 'floor');
  fs.cpSync(site, dir, { recursive: true });
  for (const program of PROGRAMS) {
    const writes = first[program].writes.map(([fd, bytes]) => [fd, Buffer.from(bytes).toString('base64')]);
    fs.writeFileSync(path.join(dir, program + '.js'), `// The floor of ${program}'s first prompt (bench/web_browser.js).
var dosnum_${program} = function (Module) {
  var host = Module.dosnumHost;
  ${JSON.stringify(writes)}.forEach(function (w) {
    var raw = atob(w[1]);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    host.write(w[0], bytes);
  });
  host.read(4096);
  return new Promise(function () {});
};
`);
  }
  return dir;
}

// One first visit and one second visit of ?program=P in a fresh browser context.
async function promptRun(browser, url, program, question) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  let report;
  await page.exposeFunction('benchPrompt', (json) => report(JSON.parse(json)));
  await page.evaluateOnNewDocument(promptProbe, question);
  const visit = async () => {
    const got = new Promise((resolve) => { report = resolve; });
    await page.goto(`${url}index.html?program=${program}`, { waitUntil: 'domcontentloaded' });
    return Promise.race([got, new Promise((_, reject) => setTimeout(() => reject(new Error(`no prompt from ${program}`)), WAIT_MS))]);
  };
  trace(`prompt ${url} ${program}`);
  const first = await visit();
  const again = await visit();
  await ctx.close();
  return { first, again };
}

// ---- 3. and 4. the table and the graph --------------------------------------------------

async function typeAnswers(page, answers) {
  for (const a of answers) {
    await waitState(page, 'line');
    await page.keyboard.type(a);
    await page.keyboard.press('Enter');
  }
}

// One run of tabgraph with these answers, through the keyboard: the table's time (from the
// last Enter to the write callback of the chunk holding the line `last`, when given), the
// graph's (from the key to the frame after the picture), the chunks written and the picture.
async function tabgraphRun(page, answers, last) {
  await page.evaluate(() => {
    const w = window.benchRec;
    Object.assign(w, { recording: true, chunks: [], done: [], calls: [], enterAt: null, enterIndex: 0, keyAt: null, shownAt: null, picture: null });
    window.dosnumPage.start('tabgraph', true);
  });
  await page.focus('.xterm-helper-textarea');
  await typeAnswers(page, answers);
  await waitState(page, 'key');
  await page.waitForFunction(() => window.benchRec.done.every((t) => t !== null), { polling: 100, timeout: WAIT_MS });
  const table = await page.evaluate((lastLine) => {
    const w = window.benchRec;
    const enc = new TextEncoder().encode(lastLine || '');
    const find = (bytes) => {
      outer: for (let i = 0; i + enc.length <= bytes.length; i++) {
        for (let j = 0; j < enc.length; j++) if (bytes[i + j] !== enc[j]) continue outer;
        return true;
      }
      return false;
    };
    // The chunks written after the Enter's keydown; the one holding the last line.
    const after = w.enterIndex;
    let lastChunk = w.chunks.length - 1;
    if (lastLine) while (lastChunk >= after && !find(w.chunks[lastChunk])) lastChunk--;
    if (lastChunk < after) return null;
    const bytes = w.chunks.slice(after, lastChunk + 1).reduce((s, c) => s + c.length, 0);
    return { time: w.done[lastChunk] - w.enterAt, written: w.calls[lastChunk] - w.enterAt, before: after, upTo: lastChunk, chunks: lastChunk + 1 - after, bytes };
  }, last);
  if (!table) throw new Error(`tabgraph wrote no "${last}" after the last Enter`);
  trace('table done');
  await page.keyboard.press('k');
  await waitState(page, 'window');
  await page.waitForFunction(() => window.benchRec.shownAt !== null, { polling: 50, timeout: WAIT_MS });
  const graph = await page.evaluate(() => {
    const w = window.benchRec;
    return { time: w.shownAt - w.keyAt, drawn: w.showCalledAt - w.keyAt, width: w.picture.width, height: w.picture.height };
  });
  await page.keyboard.press('k');
  await waitState(page, 'ended');
  await page.evaluate(() => { window.benchRec.recording = false; });
  return { table, graph };
}

// Arms a handler for the next keydown in the page (capture phase, before xterm.js sees it),
// presses that key, and gives what the handler's promise resolves to. The references start at a
// key as the program's figures do.
async function atKey(page, handler, arg) {
  await page.evaluate((source, a) => {
    const fn = new Function('return ' + source)();
    window.benchKey = new Promise((resolve) => {
      const listener = (ev) => {
        window.removeEventListener('keydown', listener, true);
        resolve(fn(performance.now(), a));
      };
      window.addEventListener('keydown', listener, true);
    });
  }, handler.toString(), arg);
  await page.keyboard.press('k');
  return page.evaluate(() => window.benchKey);
}

// The reference of the table: the terminal reset and the chunks the page wrote before the Enter
// written again; then, at a key, the chunks after it written one after the other as the page
// wrote them, timed to the write callback of the chunk that held the last line.
async function tableReference(page, run) {
  await page.evaluate(async ({ before }) => {
    const w = window.benchRec;
    window.dosnumPage.term.reset();
    await new Promise((resolve) => {
      if (!before) return resolve();
      for (let i = 0; i < before; i++) w.write(w.chunks[i], i === before - 1 ? resolve : undefined);
    });
  }, run.table);
  return atKey(page, (start, { before, upTo }) => new Promise((resolve) => {
    const w = window.benchRec;
    for (let i = before; i <= upTo; i++) w.write(w.chunks[i], i === upTo ? () => resolve(performance.now() - start) : undefined);
  }), run.table);
}

// The reference of the graph: at a key, the window opened and the recorded picture shown from
// JavaScript, timed to the animation frame after it; then the window closed.
async function graphReference(page) {
  const time = await atKey(page, (start) => new Promise((resolve) => {
    const w = window.benchRec;
    const graph = window.dosnumPage.graph;
    const { rgba, width, height } = w.picture;
    graph.open('tabgraph', width, height);
    w.show.call(graph, rgba, width, height);
    requestAnimationFrame(() => resolve(performance.now() - start));
  }));
  await page.evaluate(() => window.dosnumPage.graph.close());
  return time;
}

// ---- the run ----------------------------------------------------------------------------

async function main() {
  const browser = await launch();
  const servers = [];
  const figures = { chromium: await browser.version() };
  try {
    const real = await serve(site);
    servers.push(real);

    // 2. The first prompt.
    const first = {};
    for (const p of PROGRAMS) first[p] = await firstBytes(browser, real.url, p);
    trace('first bytes');
    const floor = await serve(floorSite(first));
    servers.push(floor);
    const t = {};
    for (const p of PROGRAMS) t[p] = { first: [], again: [], floorFirst: [], floorAgain: [], script: [], dom: [] };
    for (let k = 0; k < PROMPT_RUNS; k++) {
      for (const p of PROGRAMS) {
        const r = await promptRun(browser, real.url, p, first[p].question);
        const f = await promptRun(browser, floor.url, p, first[p].question);
        t[p].first.push(r.first.at);
        t[p].again.push(r.again.at);
        t[p].script.push(r.first.script);
        t[p].dom.push(r.first.dom);
        t[p].floorFirst.push(f.first.at);
        t[p].floorAgain.push(f.again.at);
      }
    }
    console.log(`2. The first prompt: from the navigation's start to the frame that draws the first question;`);
    console.log(`   median of ${PROMPT_RUNS} runs, program and floor alternating (goal: 500 ms)`);
    console.log(`  ${pad('program', 10)} ${lpad('first visit', 12)} ${lpad('floor', 9)} ${lpad('ratio', 6)}  ${lpad('again', 9)} ${lpad('floor', 9)} ${lpad('ratio', 6)}  ${lpad('DOM ready', 9)} ${lpad('script in', 9)}  ${lpad('slowest', 9)}`);
    figures.prompt = {};
    for (const p of PROGRAMS) {
      const m = Object.fromEntries(Object.entries(t[p]).map(([k, v]) => [k, median(v)]));
      m.slowest = Math.max(...t[p].first);
      figures.prompt[p] = { question: first[p].question, ...m };
      console.log(`  ${pad(p, 10)} ${lpad(ms(m.first), 12)} ${lpad(ms(m.floorFirst), 9)} ${lpad(ratio(m.first, m.floorFirst), 6)}  ${lpad(ms(m.again), 9)} ${lpad(ms(m.floorAgain), 9)} ${lpad(ratio(m.again, m.floorAgain), 6)}  ${lpad(ms(m.dom), 9)} ${lpad(ms(m.script), 9)}  ${lpad(ms(m.slowest), 9)}`);
    }
    console.log('  (DOM ready and script in: the first visit\'s DOMContentLoaded and the program script\'s arrival;');
    console.log('   slowest: the slowest first visit of the program)');
    console.log('');

    // 3. and 4. The table and the graph, in one page of the default context.
    const page = await browser.newPage();
    await page.goto(real.url + 'index.html');
    await page.waitForSelector('#file-list li');
    await page.evaluate(recorder);
    const lastLine = `x = ${TABLE_LINES}.000`;
    const tt = { prog: [], written: [], ref: [], graph: [], drawn: [], graphRef: [] };
    let shape;
    for (let k = 0; k < TABLE_RUNS; k++) {
      trace('table run');
      const run = await tabgraphRun(page, TABLE_ANSWERS, lastLine);
      trace('table reference');
      tt.prog.push(run.table.time);
      tt.written.push(run.table.written);
      tt.graph.push(run.graph.time);
      tt.drawn.push(run.graph.drawn);
      tt.ref.push(await tableReference(page, run));
      tt.graphRef.push(await graphReference(page));
      shape = run;
    }
    const lines = await page.evaluate(() => {
      const bytes = window.benchRec.chunks;
      let n = 0;
      const dec = new TextDecoder();
      for (const c of bytes) n += (dec.decode(c).match(/^x = /mg) || []).length;
      return n;
    });
    if (lines !== TABLE_LINES) throw new Error(`tabgraph wrote ${lines} lines of its table, not ${TABLE_LINES}`);
    const small = { graph: [], drawn: [], ref: [] };
    for (let k = 0; k < GRAPH_RUNS; k++) {
      const run = await tabgraphRun(page, SMALL_ANSWERS, null);
      small.graph.push(run.graph.time);
      small.drawn.push(run.graph.drawn);
      small.ref.push(await graphReference(page));
      small.shape = run;
    }
    trace('small runs done');
    await page.close();

    const m = Object.fromEntries(Object.entries(tt).map(([k, v]) => [k, median(v)]));
    figures.table = { lines, bytes: shape.table.bytes, chunks: shape.table.chunks, ...m };
    console.log(`3. The table: tabgraph's ${lines} lines (a = 1, b = 100000, h = 1), ${shape.table.bytes} bytes in ${shape.table.chunks} write(s),`);
    console.log(`   from the Enter's keydown to the write callback of the last line's chunk; median of ${TABLE_RUNS} runs`);
    console.log(`  ${pad('tabgraph, typed', 34)} ${lpad(ms(m.prog), 10)}`);
    console.log(`  ${pad('  of which up to its last write', 34)} ${lpad(ms(m.written), 10)}   (the program's run, until the page writes the chunk)`);
    console.log(`  ${pad('the same bytes by term.write', 34)} ${lpad(ms(m.ref), 10)}`);
    console.log(`  ${pad('ratio', 34)} ${lpad(ratio(m.prog, m.ref), 10)}   (goal: at most 1.5)`);
    console.log('');
    const ms2 = { graph: median(small.graph), drawn: median(small.drawn), ref: median(small.ref) };
    figures.graph = {
      big: { samples: lines, width: shape.graph.width, height: shape.graph.height, time: m.graph, drawn: m.drawn, ref: m.graphRef },
      small: { samples: 4, time: ms2.graph, drawn: ms2.drawn, ref: ms2.ref },
    };
    console.log(`4. Key to graph: from the keydown ending the table's wait to the frame after the picture is on`);
    console.log(`   the window's canvas (${shape.graph.width} x ${shape.graph.height}); median of ${TABLE_RUNS} and ${GRAPH_RUNS} runs (goal: 100 ms)`);
    console.log(`  ${pad('', 34)} ${lpad('tabgraph', 10)} ${lpad('shown by JS', 12)} ${lpad('ratio', 6)}  ${lpad('drawn', 9)}`);
    console.log(`  ${pad(`${lines} samples (the table above)`, 34)} ${lpad(ms(m.graph), 10)} ${lpad(ms(m.graphRef), 12)} ${lpad(ratio(m.graph, m.graphRef), 6)}  ${lpad(ms(m.drawn), 9)}`);
    console.log(`  ${pad('4 samples (-1, 1, 0.5)', 34)} ${lpad(ms(ms2.graph), 10)} ${lpad(ms(ms2.ref), 12)} ${lpad(ratio(ms2.graph, ms2.ref), 6)}  ${lpad(ms(ms2.drawn), 9)}`);
    console.log('  (drawn: from the key to the program\'s handing the picture to the page)');
    console.log('');
    if (process.env.WEB_BENCH_JSON) fs.writeFileSync(process.env.WEB_BENCH_JSON, JSON.stringify({ figures, raw: { prompt: t, table: tt, small } }, null, 1));
  } finally {
    trace('closing');
    await browser.close();
    trace('browser closed');
    for (const s of servers) await s.close();
    trace('servers closed');
  }
}

main().catch((err) => {
  console.error('bench/web_browser.js:', err && err.stack ? err.stack : err);
  process.exit(1);
});
