// Feeds the same random garbage answers, with bytes that are not UTF-8 among them, to the Linux
// programs (a UTF-8 locale), to the browser's (under node, streams as a shell's "< answers" gives
// them) and, when a folder of them is given, to the Windows ones (commands that start each under
// wine, as tests/windows makes them): standard output, standard error and the exit status must be
// the same bytes in each build. The messages quote each refused answer, so this is where the
// builds' rules for bytes that are not UTF-8 would part.
//   node quote_differential.mjs LINUX_BUILD WEB_DIR [WINDOWS_BIN] [DIALOGUES] [SEED]
// LINUX_BUILD holds <program>/<program>; WEB_DIR <program>.js or <program>/<program>.js;
// WINDOWS_BIN a command <program> for each ("" for none). DIALOGUES per program, 60 by default.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeHost, runProgram } from './node_host.mjs';

const [linuxArg, webDir, windowsArg = '', count = '60', seedArg = '29'] = process.argv.slice(2);
if (!linuxArg || !webDir) {
  console.error('usage: node quote_differential.mjs LINUX_BUILD WEB_DIR [WINDOWS_BIN] [DIALOGUES] [SEED]');
  process.exit(2);
}
// The commands run in folders of their own.
const linuxBuild = path.resolve(linuxArg);
const windowsBin = windowsArg && path.resolve(windowsArg);
const programs = ['tabgraph', 'polyval', 'exprval', 'matcount'];
const env = { LC_ALL: 'C.UTF-8', TABGRAPH_OUTPUT: 'png' };

// A small seeded generator (mulberry32): the same dialogues on every run.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Pieces of answers: parts of numbers, letters, and UTF-8 whole, cut short or astray.
const pieces = [
  [..."0123456789"].map((c) => [c.charCodeAt(0)]), [[0x2e]], [[0x2c]], [[0x2d]], [[0x65]],
  [[0x78]], [[0x79]], [[0x7a]],
  [[0xd0, 0x96]], [[0xe2, 0x82, 0xac]], [[0xf0, 0x9f, 0x98, 0x80]],  // Ж € 😀
  [[0xd0]], [[0xe2, 0x82]], [[0xf0, 0x9f, 0x98]],                     // cut short
  [[0xc0, 0xaf]], [[0xe0, 0x80, 0xaf]], [[0xed, 0xa0, 0x80]], [[0xf4, 0x90, 0x80, 0x80]],
  [[0xff]], [[0xfe]], [[0x1b]], [[0xc2, 0x9b]],
].flat();

function dialogue(random) {
  const bytes = [];
  const lines = 1 + Math.floor(random() * 6);
  for (let l = 0; l < lines; ++l) {
    const tokens = 1 + Math.floor(random() * 3);
    for (let t = 0; t < tokens; ++t) {
      if (t > 0) bytes.push(0x20);
      const length = 1 + Math.floor(random() * (random() < 0.3 ? 50 : 10));
      for (let k = 0; k < length; ++k) {
        // Half the time a byte of its own, from the upper half: runs of them come often.
        if (random() < 0.5) bytes.push(0x80 + Math.floor(random() * 128));
        else bytes.push(...pieces[Math.floor(random() * pieces.length)]);
      }
    }
    bytes.push(0x0a);
  }
  return new Uint8Array(bytes);
}

// Runs a command in a fresh folder with the input on standard input.
function runCommand(command, input) {
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'dosnum-quote-'));
  return new Promise((resolve) => {
    const child = spawn(command, [], { cwd, env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.stdin.on('error', () => {});
    child.on('error', (e) => resolve({ stdout: Buffer.from(String(e)), stderr: Buffer.alloc(0), status: -1 }));
    child.stdin.end(Buffer.from(input));
    child.on('close', (status) => {
      fs.rmSync(cwd, { recursive: true, force: true });
      resolve({ stdout: Buffer.concat(out), stderr: Buffer.concat(err), status });
    });
  });
}

async function runWeb(program, input) {
  const flat = path.join(webDir, `${program}.js`);
  const script = fs.existsSync(flat) ? flat : path.join(webDir, program, `${program}.js`);
  const run = makeHost({ input, streams: 'files', env });
  const status = await runProgram(script, [], run);
  return { stdout: run.stdout(), stderr: run.stderr(), status };
}

// The lines of the messages that quote an answer, for the report.
const quotes = (bytes) => Buffer.from(bytes).toString('latin1').split('\n').filter((l) => l.includes('\xc2\xab'));
const shown = (line) => JSON.stringify(Buffer.from(line, 'latin1').toString('utf8'));

const random = generator(Number(seedArg));
let differing = 0, total = 0, quoted = 0;
for (const program of programs) {
  const cases = Array.from({ length: Number(count) }, () => dialogue(random));
  const builds = { linux: [], web: [], windows: [] };
  // Four at a time: each start under wine takes a while.
  for (let k = 0; k < cases.length; k += 4) {
    const group = cases.slice(k, k + 4);
    builds.linux.push(...(await Promise.all(group.map((c) => runCommand(path.join(linuxBuild, program, program), c)))));
    if (windowsBin) builds.windows.push(...(await Promise.all(group.map((c) => runCommand(path.join(windowsBin, program), c)))));
  }
  for (const c of cases) builds.web.push(await runWeb(program, c));
  for (let k = 0; k < cases.length; ++k) {
    ++total;
    const linux = builds.linux[k];
    quoted += quotes(linux.stderr).length;
    const others = windowsBin ? ['web', 'windows'] : ['web'];
    const differs = (r) => r.status !== linux.status || !r.stdout.equals(linux.stdout) || !r.stderr.equals(linux.stderr);
    let parted = others.filter((b) => differs(builds[b][k]));
    // A rule for bytes gives the same output every time; a Windows program that parted once is
    // run again, as wine's start on a loaded machine may fail on its own.
    if (parted.includes('windows')) {
      const again = await runCommand(path.join(windowsBin, program), cases[k]);
      if (!differs(again)) {
        console.log(`${program} #${k}: the Windows program parted once and not when run again`);
        parted = parted.filter((b) => b !== 'windows');
      } else {
        builds.windows[k] = again;
      }
    }
    if (parted.length === 0) continue;
    ++differing;
    console.log(`${program} #${k}: answers ${JSON.stringify(Buffer.from(cases[k]).toString('latin1'))}`);
    for (const b of ['linux', ...parted]) {
      const r = builds[b][k];
      console.log(`  ${b}: status ${r.status}, stdout ${r.stdout.length} bytes`);
      for (const line of quotes(r.stderr)) console.log(`    ${shown(line)}`);
    }
  }
}
console.log(`${differing} of ${total} dialogues differ between the builds (${quoted} quotes on Linux)`);
process.exitCode = differing === 0 ? 0 : 1;
