// Runs the rows of tests/e2e/bad_input.table against the browser's programs under node, as
// bad_input.sh runs them on Linux: the status and the message the row names, the old zad4.res
// and tabgraph.png left as they were. Rows whose way of running has no counterpart in the
// browser are skipped, each with the reason.
//   node bad_input.mjs WEB_DIR [TABLE] [FILTER]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHost, runProgram } from './node_host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [webDir, tableArg, filter] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node bad_input.mjs WEB_DIR [TABLE] [FILTER]');
  process.exit(2);
}
const table = tableArg || path.join(here, '..', 'e2e', 'bad_input.table');
const script = (program) => {
  const flat = path.join(webDir, `${program}.js`);
  return fs.existsSync(flat) ? flat : path.join(webDir, program, `${program}.js`);
};

const modeNotInBrowser = {
  nobody: 'the browser has no other users',
  closed: "the page's standard input is never closed",
  noout: "the page's standard output is never closed",
  full: "the page's terminal takes all output",
  head: "the page's terminal never stops reading",
  sighup: 'the browser has no signals (closing the tab ends the page with the program)',
};
const kindNotInBrowser = {
  fifo: "the page's folder holds no named pipes",
  zero: "the page's folder holds no links to devices",
  locked: "the page's files have no permission bits",
  readonly: "the page's files have no permission bits",
};

// What printf %b makes of the row's input.
function printfB(text) {
  const out = [];
  for (let k = 0; k < text.length; ++k) {
    const c = text[k];
    if (c !== '\\') {
      out.push(...Buffer.from(c));
      continue;
    }
    const n = text[++k];
    if (n === 'n') out.push(10);
    else if (n === 't') out.push(9);
    else if (n === '\\') out.push(92);
    else if (n === 'x') {
      out.push(parseInt(text.slice(k + 1, k + 3), 16));
      k += 2;
    } else out.push(92, ...Buffer.from(n));
  }
  return new Uint8Array(out);
}

const encoder = new TextEncoder();
function fileOf(name, kind) {
  switch (kind) {
    case 'empty': return { [name]: new Uint8Array(0) };
    case 'short': return { [name]: encoder.encode(name === 'input.txt' ? '1.5\n' : '3\n1 2 3\n4\n') };
    case 'garbage': return { [name]: encoder.encode('2\nодин два\n') };
    case 'binary': return { [name]: new Uint8Array([0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00, 0x00, 0xff, 0xfe]) };
    case 'c1': return { [name]: new Uint8Array([0x32, 0x0a, 0x31, 0xc2, 0x9b, 0x33, 0x31, 0x6d, 0x0a]) };
    case 'dir': return { [`${name}/keep`]: new Uint8Array(0) };
    case 'digits': return { [name]: new Uint8Array(100000000).fill(0x31) };
    default: return {};  // missing
  }
}

async function runRow(fields) {
  const [, program, mode, files, input, status, pattern] = fields;
  if (modeNotInBrowser[mode]) return { skip: modeNotInBrowser[mode] };
  const [name, kind] = files === 'none' ? [null, null] : files.split('=');
  if (kindNotInBrowser[kind]) return { skip: kindNotInBrowser[kind] };
  const old = { 'zad4.res': encoder.encode('old result'), 'tabgraph.png': encoder.encode('old picture') };
  const folder = { ...old, ...(name ? fileOf(name, kind) : {}) };
  let keys = printfB(input);
  // ctrlc: the row's input on the terminal, then Ctrl-C; as on pty_run's, echo is off.
  const terminal = mode === 'ctrlc';
  if (terminal) keys = new Uint8Array([...keys, 0x03]);
  const run = makeHost({
    input: keys,
    streams: terminal ? 'terminal' : 'files',
    echo: false,
    env: { LC_ALL: 'C.UTF-8', TERM: 'dumb' },
    files: folder,
  });
  let watchdog;
  let got;
  try {
    got = await Promise.race([
      runProgram(script(program), [], run),
      new Promise((_, reject) => { watchdog = setTimeout(() => reject(new Error(`${program} did not end`)), 120000); }),
    ]);
  } catch (e) {
    return { fail: [e.message] };
  } finally {
    clearTimeout(watchdog);
  }
  const problems = [];
  if (status !== 'any' && String(got) !== status) problems.push(`exit status ${got}, expected ${status}`);
  const err = run.stderr().toString();
  if (pattern === '^$') {
    if (err !== '') problems.push(`standard error should be empty: ${JSON.stringify(err)}`);
  } else if (!err.split('\n').some((line) => new RegExp(pattern, 'u').test(line))) {
    problems.push(`standard error does not match /${pattern}/: ${JSON.stringify(err)}`);
  }
  const kept = (file) => !run.persisted[file] || Buffer.from(run.persisted[file]).equals(Buffer.from(old[file]));
  if (!kept('zad4.res')) problems.push('zad4.res was changed');
  if (status !== '0' && status !== 'any' && !kept('tabgraph.png')) problems.push('tabgraph.png was changed');
  return problems.length ? { fail: problems } : { pass: true };
}

let passed = 0, failed = 0, skipped = 0;
for (const line of fs.readFileSync(table, 'utf8').split('\n')) {
  if (!/^[a-z]/.test(line)) continue;
  const fields = line.split(' | ').map((f) => f.trim());
  if (filter && !fields[0].includes(filter)) continue;
  const result = await runRow(fields);
  if (result.skip) {
    ++skipped;
    console.log(`skipped ${fields[0]}: ${result.skip}`);
  } else if (result.fail) {
    ++failed;
    console.log(`FAILED  ${fields[0]}`);
    for (const p of result.fail) console.log(`        ${p}`);
  } else {
    ++passed;
    console.log(`passed  ${fields[0]}`);
  }
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exitCode = failed > 0 ? 1 : 0;
