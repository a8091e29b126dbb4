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
