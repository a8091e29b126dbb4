// What only the browser's programs do, on the page's terminal (the host's line and key modes)
// and in its window, under node through the scripted host: Ctrl-C and Ctrl-D as the page gives
// them, the window's picture against tabgraph.png, the window's answers.
//   node scenarios.mjs WEB_DIR
// WEB_DIR as for replay_cases.mjs. Exits 1 when a scenario fails.
import fs from 'node:fs';
import path from 'node:path';
import { makeHost, runProgram } from './node_host.mjs';
import { decodePng, pixelDifference } from './png_pixels.mjs';

const webDir = process.argv[2];
if (!webDir) {
  console.error('usage: node scenarios.mjs WEB_DIR');
  process.exit(2);
}
const script = (program) => {
  const flat = path.join(webDir, `${program}.js`);
  return fs.existsSync(flat) ? flat : path.join(webDir, program, `${program}.js`);
};
const bytes = (text) => new TextEncoder().encode(text);
const env = { LC_ALL: 'C.UTF-8', TERM: 'xterm-256color', COLORTERM: 'truecolor' };

async function run(program, input, options = {}) {
  const r = makeHost({ input: bytes(input), streams: 'terminal', env: { ...env, ...options.env }, ...options });
  r.status = await runProgram(script(program), [], r);
  return r;
}

const polyvalAnswers = '3\n2\n1\n2\n';  // decimals, from the keyboard, the two points
const tabgraphAnswers = '-1\n1\n0.5\n';

// Each returns a list of problems, empty when the scenario holds.
const scenarios = [
  ['Ctrl-C at a question ends at once with 130, the line typed dropped', async () => {
    const r = await run('polyval', '3\n2\n1\x03\n2\n');
    const screen = r.screen().toString();
    return [
      r.status !== 130 && `status ${r.status}`,
      r.exitCalls() !== 1 && `host.exit called ${r.exitCalls()} times`,
      !screen.endsWith('X1=') && `the screen ends ${JSON.stringify(screen.slice(-20))}`,
    ];
  }],
  ['Ctrl-C at the key wait ends with 130 and leaves key mode', async () => {
    const r = await run('polyval', `${polyvalAnswers}\x03`);
    return [
      r.status !== 130 && `status ${r.status}`,
      JSON.stringify(r.keyModes) !== '[true,false]' && `key modes ${JSON.stringify(r.keyModes)}`,
    ];
  }],
  ['a key at the key wait ends the dialogue with 0, key mode left', async () => {
    const r = await run('polyval', `${polyvalAnswers}k`);
    return [
      r.status !== 0 && `status ${r.status}`,
      JSON.stringify(r.keyModes) !== '[true,false]' && `key modes ${JSON.stringify(r.keyModes)}`,
    ];
  }],
  ['Ctrl-D on an empty line is the end of input, as from a file', async () => {
    const typed = await run('polyval', '3\n\x04');
    const file = makeHost({ input: bytes('3\n'), streams: 'files', env });
    const fileStatus = await runProgram(script('polyval'), [], file);
    return [
      typed.status !== fileStatus && `status ${typed.status}, from a file ${fileStatus}`,
      !typed.stderr().equals(file.stderr()) && `standard error ${JSON.stringify(typed.stderr().toString())}`,
      fileStatus === 0 && 'the end of input was taken for an answer',
    ];
  }],
  ['Ctrl-D after text gives the text without a newline', async () => {
    const r = await run('polyval', '3\x04\n2\n1\n2\nk');
    return [r.status !== 0 && `status ${r.status}`,
            !r.stdout().toString().includes('X1=1.000 равно: -3.440') && 'no result for the answers'];
  }],
  ['the window holds tabgraph.png\'s pixels, and a key in it ends the graph', async () => {
    const shown = await run('tabgraph', `${tabgraphAnswers}k`, { window: true });
    const file = makeHost({ input: bytes(`${tabgraphAnswers}k`), streams: 'files', env: { ...env, TABGRAPH_OUTPUT: 'png' } });
    await runProgram(script('tabgraph'), [], file);
    const png = file.persisted['tabgraph.png'];
    const pictures = shown.windowEvents.filter((e) => e.shown);
    const problems = [
      shown.status !== 0 && `status ${shown.status}`,
      !png && 'tabgraph.png was not written',
      pictures.length === 0 && 'nothing shown in the window',
      !shown.windowEvents.some((e) => e.closed) && 'the window was not closed',
      shown.persisted['tabgraph.png'] && 'tabgraph.png written with a window',
    ];
    if (png && pictures.length) {
      const p = pictures[pictures.length - 1];
      problems.push(pixelDifference(decodePng(png), { width: p.width, height: p.height, rgba: p.shown }));
    }
    return problems;
  }],
  ...[['close', 0], ['interrupt', 130]].map(([answer, status]) => [
    `the window's ${answer} ends tabgraph with ${status}`, async () => {
      const r = await run('tabgraph', `${tabgraphAnswers}k`, { window: true, windowAnswer: answer });
      return [r.status !== status && `status ${r.status}`, r.exitCalls() !== 1 && `host.exit called ${r.exitCalls()} times`];
    }]),
  ['a terminal that answers as xterm.js with its image addon gets the graph as sixel', async () => {
    const r = await run('tabgraph', `${tabgraphAnswers}kk`, {
      replies: [['\x1b[c', '\x1b[?62;4;9;22c'], ['\x1b[>0q', '\x1bP>|xterm.js(5.5.0)\x1b\\']],
    });
    const out = r.stdout().toString('latin1');
    return [
      r.status !== 0 && `status ${r.status}`,
      !/\x1bP[0-9;]*q"1;1;\d+;\d+#0;2;0;0;0/.test(out) && 'no sixel image with the palette',
      !out.endsWith('\x1b[?1049l') && `the main screen not back: ${JSON.stringify(out.slice(-30))}`,
      JSON.stringify(r.keyModes.slice(-1)) !== '[false]' && `key modes ${JSON.stringify(r.keyModes)}`,
    ];
  }],
  ['Ctrl-C at the graph on the terminal puts the terminal back (the ending hooks) and ends with 130', async () => {
    const r = await run('tabgraph', `${tabgraphAnswers}k\x03`, { replies: [['\x1b[c', '\x1b[?62;4;9;22c']] });
    const out = r.stdout().toString('latin1');
    return [
      r.status !== 130 && `status ${r.status}`,
      !out.includes('\x1b[?1049h') && 'the graph was not shown',
      !out.endsWith('\x1b[?25h\x1b[?1049l') && `the terminal not put back: ${JSON.stringify(out.slice(-30))}`,
      JSON.stringify(r.keyModes.slice(-1)) !== '[false]' && `key modes ${JSON.stringify(r.keyModes)}`,
    ];
  }],
  ['TABGRAPH_OUTPUT=window on a page without a window says so and goes on to the terminal', async () => {
    const r = await run('tabgraph', `${tabgraphAnswers}kk`, { env: { TABGRAPH_OUTPUT: 'window', TERM: 'dumb' } });
    const err = r.stderr().toString();
    return [r.status !== 0 && `status ${r.status}`, !err.includes('TABGRAPH_OUTPUT=window') && `standard error ${JSON.stringify(err)}`,
            !r.persisted['tabgraph.png'] && 'tabgraph.png was not written'];
  }],
];

// The page's optional calls (pageCalls): answerKind before each read of a number's answer, and
// never before another read; the questions each dialogue asks, as the end of the text written
// last before the call, with the kind. An empty line and a bad answer are read again.
const answerDialogues = [
  ['polyval', '3\n2\n\nabc\n1\n2\nk',
   [['экран?  ', 'integer'], ['клавиатуры?\n', 'integer'], ['X1=', 'real'], ['X1=', 'real'], ['X1=', 'real'],
    ['X2=', 'real']]],
  ['exprval', '70000\n4\nk', [['экран     ', 'integer'], ['экран     ', 'integer']]],
  ['matcount', '1\n1\n-5\nk', [['(2):', 'integer'], ['матриці:', 'integer'], ['[1][1] елемент матриці:', 'integer']]],
  ['tabgraph', '-1\n1\n0\n0.5\nkk', [['а = ', 'real'], ['b = ', 'real'], ['h = ', 'real'], ['h = ', 'real']]],
];

// Problems with the order of answerKind among the reads and writes.
function answerKindProblems(events, expected) {
  const problems = [];
  let lastWrite = '';
  const seen = [];
  for (let k = 0; k < events.length; ++k) {
    const e = events[k];
    if (e.write === 1) lastWrite = e.text;
    if (e.answerKind) {
      seen.push([lastWrite, e.answerKind]);
      const next = events[k + 1];
      if (!next || next.read === undefined || next.keyMode) problems.push(`answerKind(${e.answerKind}) not followed by a line's read`);
    }
    if (e.read !== undefined && !e.keyMode && !(events[k - 1] && events[k - 1].answerKind))
      problems.push(`a line read without answerKind: ${JSON.stringify(e.read)}`);
    if (e.read !== undefined && e.keyMode && events[k - 1] && events[k - 1].answerKind)
      problems.push('answerKind before a key');
  }
  if (seen.length !== expected.length || seen.some(([text, kind], n) => !text.endsWith(expected[n][0]) || kind !== expected[n][1]))
    problems.push(`answerKind after ${JSON.stringify(seen.map(([text, kind]) => [text.slice(-24), kind]))}`);
  return problems;
}

// The table's lines as tabgraph printed them.
const tableLines = (stdout) => stdout.split('\n').filter((l) => l.startsWith('x = '));

// Problems with graphData against the table printed and the picture shown.
function graphDataProblems(r, { window }) {
  const problems = [];
  const calls = r.events.filter((e) => e.graphData);
  if (calls.length !== 1) return [`graphData called ${calls.length} times`];
  const d = calls[0].graphData;
  const lines = tableLines(r.stdout().toString());
  const first = r.events.findIndex((e) => e.graphData);
  const picture = r.events.findIndex((e) => e.shown || (e.write === 1 && /\x1bP[0-9;]*q/.test(e.text)));
  if (picture < first) problems.push('graphData after the picture');
  if (d.function !== 'sin(x)/x') problems.push(`function ${d.function}`);
  if (d.count !== lines.length) problems.push(`count ${d.count}, ${lines.length} table lines`);
  if (d.samples.length !== Math.ceil(lines.length / d.stride)) problems.push(`${d.samples.length} samples, stride ${d.stride}`);
  const mismatch = d.samples.findIndex((sample, k) => `x = ${sample.xText}\t y = ${sample.yText}` !== lines[k * d.stride]);
  if (mismatch >= 0) problems.push(`sample ${mismatch}: ${JSON.stringify(d.samples[mismatch])}, the table's ${JSON.stringify(lines[mismatch * d.stride])}`);
  const largest = Math.max(...d.samples.map((sample) => Math.abs(sample.y)));
  if (d.stride === 1 && d.max !== largest) problems.push(`max ${d.max}, the largest |y| ${largest}`);
  if (d.maxText !== Math.abs(Number(d.max)).toFixed(3)) problems.push(`maxText ${d.maxText} for ${d.max}`);
  if (d.curve.length < 2 || d.curve.length > d.width) problems.push(`${d.curve.length} columns`);
  if (window) {
    const shown = r.windowEvents.find((e) => e.shown);
    const rgb = (x, y) => Array.from(shown.shown.slice((y * shown.width + x) * 4, (y * shown.width + x) * 4 + 3)).join();
    const drawn = d.curve.map((c, x) => [x, c.row]).filter(([, y]) => y >= 0 && y < d.height);
    const colours = new Set(drawn.map(([x, y]) => rgb(x, y)));
    if (drawn.length === 0 || colours.size !== 1 || colours.has('0,0,0'))
      problems.push(`the curve's rows show ${JSON.stringify([...colours])} in the picture`);
  }
  return problems;
}

scenarios.push(
  ...answerDialogues.map(([program, input, expected]) => [
    `${program}: answerKind before each number's read, and only then`, async () => {
      const r = await run(program, input, { pageCalls: true, window: true });
      const files = makeHost({ input: bytes(input), streams: 'files', env, pageCalls: true });
      await runProgram(script(program), [], files);
      return [r.status !== 0 && `status ${r.status}`, ...answerKindProblems(r.events, expected),
              files.events.some((e) => e.answerKind || e.graphData) && 'a page call with the streams files'];
    }]),
  ['graphData in the window: the table\'s texts and its largest |y|, the curve\'s rows as drawn', async () => {
    const r = await run('tabgraph', '-12\n12\n0.7\nk', { pageCalls: true, window: true });
    return [r.status !== 0 && `status ${r.status}`, ...graphDataProblems(r, { window: true })];
  }],
  ['graphData with the graph on the terminal, before its picture', async () => {
    const r = await run('tabgraph', `${tabgraphAnswers}kk`, {
      pageCalls: true, replies: [['\x1b[c', '\x1b[?62;4;9;22c'], ['\x1b[>0q', '\x1bP>|xterm.js(5.5.0)\x1b\\']],
    });
    return [r.status !== 0 && `status ${r.status}`, ...graphDataProblems(r, { window: false })];
  }],
  ['graphData of a long table: every stride-th line, the count whole', async () => {
    const r = await run('tabgraph', '-1\n1\n0.0003\nk', { pageCalls: true, window: true });
    const d = (r.events.find((e) => e.graphData) || {}).graphData;
    return [r.status !== 0 && `status ${r.status}`, ...graphDataProblems(r, { window: true }),
            d && (d.stride < 2 || d.stride !== Math.ceil(d.count / 2000)) && `stride ${d.stride} for ${d.count} lines`];
  }],
);

let passed = 0, failed = 0;
for (const [name, scenario] of scenarios) {
  let problems;
  try {
    problems = (await scenario()).filter(Boolean);
  } catch (e) {
    problems = [e.stack || String(e)];
  }
  if (problems.length === 0) {
    ++passed;
    console.log(`passed  ${name}`);
  } else {
    ++failed;
    console.log(`FAILED  ${name}`);
    for (const p of problems) console.log(`        ${p}`);
  }
}
console.log(`${passed} passed, ${failed} failed, 0 skipped`);
process.exitCode = failed > 0 ? 1 : 0;
