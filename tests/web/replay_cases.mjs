// Replays every end-to-end case of tests/e2e against the browser's programs under node (through
// the scripted host of node_host.mjs) and compares what each did with what the Linux program does:
// standard output and standard error byte for byte, each against its own file as run_case.sh
// compares them, the exit status, the result files byte for byte and tabgraph.png's pixels and bytes.
//   node replay_cases.mjs WEB_DIR [E2E_DIR] [FILTER]
// WEB_DIR holds <program>.js, or is the build folder with <program>/<program>.js; FILTER, a part of "program/case", picks cases. Exits 1 when a case
// fails.
//
// run_case.sh runs a case in one of two ways, and so does this:
//  - standard input from CASE.in, standard output and error to files: the program's streams are
//    files here too (the host's "files" streams), so that it writes what it writes to files
//    there (no screen clear, no key mode, no terminal picture). The page here has no window, as
//    Linux has no display there: tabgraph's graph goes to its file.
//  - CASE.pty: on a cooked terminal without echo, TERM=dumb, a line typed at a time; CASE.out is
//    the whole screen, standard output and error as written. The page's terminal in its line
//    mode, echo off, gives the same.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHost, readFolder, runProgram } from './node_host.mjs';
import { decodePng, pixelDifference } from './png_pixels.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [webDir, e2eArg, filter] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node replay_cases.mjs WEB_DIR [E2E_DIR] [FILTER]');
  process.exit(2);
}
const e2e = e2eArg || path.join(here, '..', 'e2e');
const programs = ['tabgraph', 'polyval', 'exprval', 'matcount'];

// Cases that cannot apply to the browser, by "program/case", with the reason.
const notInBrowser = {};

// The program's script: in an output folder, or in its build folder.
function script(program) {
  const flat = path.join(webDir, `${program}.js`);
  return fs.existsSync(flat) ? flat : path.join(webDir, program, `${program}.js`);
}

const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file) : null);

// The first line where two byte strings differ, shown as text.
function firstDifference(expected, actual) {
  const e = expected.toString('utf8').split('\n'), a = actual.toString('utf8').split('\n');
  for (let k = 0; k < Math.max(e.length, a.length); ++k)
    if (e[k] !== a[k]) return `line ${k + 1}: expected ${JSON.stringify(e[k] ?? '<end>')}, got ${JSON.stringify(a[k] ?? '<end>')}`;
  return 'the same lines, other bytes';
}

async function replay(program, casePath) {
  const name = `${program}/${path.basename(casePath)}`;
  if (notInBrowser[name]) return { skip: notInBrowser[name] };
  const pty = fs.existsSync(`${casePath}.pty`);
  const args = fs.existsSync(`${casePath}.args`)
    ? fs.readFileSync(`${casePath}.args`, 'utf8').split('\n').filter((l, k, all) => k < all.length - 1 || l !== '')
    : [];
  const expectedStatus = fs.existsSync(`${casePath}.status`) ? Number(fs.readFileSync(`${casePath}.status`, 'utf8').trim()) : 0;
  const files = readFolder(`${casePath}.files`);
  const env = { LC_ALL: 'C.UTF-8', TERM: pty ? 'dumb' : 'xterm-256color' };
  const run = makeHost({
    input: new Uint8Array(fs.readFileSync(`${casePath}.in`)),
    streams: pty ? 'terminal' : 'files',
    echo: false,
    env,
    files,
    size: { cols: 80, rows: 24, width: 0, height: 0 },  // pty_run's terminal
  });
  let status;
  let watchdog;
  try {
    // A program that neither ends nor waits for the host would hang the replay.
    status = await Promise.race([
      runProgram(script(program), args, run),
      new Promise((_, reject) => { watchdog = setTimeout(() => reject(new Error('the program did not end')), 60000); }),
    ]);
  } catch (e) {
    return { fail: [`${e.message}`] };
  } finally {
    clearTimeout(watchdog);
  }

  const problems = [];
  const expectedOut = read(`${casePath}.out`) || Buffer.alloc(0);
  const expectedErr = read(`${casePath}.err`) || Buffer.alloc(0);
  if (pty) {
    const screen = run.screen();
    if (!screen.equals(expectedOut)) problems.push(`the screen differs: ${firstDifference(expectedOut, screen)}`);
  } else {
    if (!run.stdout().equals(expectedOut)) problems.push(`standard output differs: ${firstDifference(expectedOut, run.stdout())}`);
    if (!run.stderr().equals(expectedErr)) problems.push(`standard error differs: ${firstDifference(expectedErr, run.stderr())}`);
  }
  if (status !== expectedStatus) problems.push(`exit status ${status}, expected ${expectedStatus}`);
  if (run.exitCalls() !== 1) problems.push(`host.exit called ${run.exitCalls()} times`);
  // The folder as the page keeps it: the files it gave, with those the program replaced.
  const folder = { ...files, ...run.persisted };
  const resultDir = `${casePath}.result`;
  if (fs.existsSync(resultDir)) {
    for (const file of fs.readdirSync(resultDir)) {
      const want = fs.readFileSync(path.join(resultDir, file));
      if (!folder[file]) problems.push(`${file} was not written`);
      else if (!want.equals(Buffer.from(folder[file]))) problems.push(`${file} differs from the expected file`);
    }
  }
  if (fs.existsSync(`${casePath}.png`)) {
    const picture = folder[`${program}.png`];
    if (!picture) problems.push(`${program}.png was not written`);
    else {
      let difference;
      try {
        difference = pixelDifference(decodePng(fs.readFileSync(`${casePath}.png`)), decodePng(picture));
      } catch (e) {
        difference = e.message;
      }
      if (difference) problems.push(`the picture differs from ${path.basename(casePath)}.png: ${difference}`);
      // Every build writes the same file, not only the same pixels: the PNG settings are ours.
      else if (!fs.readFileSync(`${casePath}.png`).equals(Buffer.from(picture)))
        problems.push(`${program}.png has the pixels of ${path.basename(casePath)}.png but not its bytes`);
    }
  }
  return problems.length ? { fail: problems } : { pass: true };
}

let passed = 0, failed = 0, skipped = 0;
for (const program of programs) {
  const dir = path.join(e2e, program);
  if (!fs.existsSync(dir)) continue;
  for (const input of fs.readdirSync(dir).filter((f) => f.endsWith('.in')).sort()) {
    const casePath = path.join(dir, input.slice(0, -3));
    const name = `${program}/${input.slice(0, -3)}`;
    if (filter && !name.includes(filter)) continue;
    const result = await replay(program, casePath);
    if (result.skip) {
      ++skipped;
      console.log(`skipped ${name}: ${result.skip}`);
    } else if (result.fail) {
      ++failed;
      console.log(`FAILED  ${name}`);
      for (const p of result.fail) console.log(`        ${p}`);
    } else {
      ++passed;
      console.log(`passed  ${name}`);
    }
  }
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exitCode = failed > 0 ? 1 : 0;
