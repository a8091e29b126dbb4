// The quotes of tests/unit/console/quote.table's tokens by the browser's build (quote_table.js,
// under node): each must be the row's, and what the browser's own TextDecoder makes of the token
// (one U+FFFD for each maximal ill-formed subpart), with U+FFFD and the control characters as
// '?' and cut as the quote cuts (40 bytes, no character in part, then "…").
//   node quote_table.mjs QUOTE_TABLE_JS
import { makeHost, runProgram } from './node_host.mjs';

const [script] = process.argv.slice(2);
if (!script) {
  console.error('usage: node quote_table.mjs QUOTE_TABLE_JS');
  process.exit(2);
}

const limit = 40;
function byDecoder(token) {
  const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(token);
  let marked = '';
  for (const ch of text) {
    const c = ch.codePointAt(0);
    marked += c === 0xfffd || c < 0x20 || (c >= 0x7f && c <= 0x9f) ? '?' : ch;
  }
  const bytes = Buffer.from(marked, 'utf8');
  if (bytes.length <= limit) return bytes;
  let cut = limit;
  while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) --cut;
  return Buffer.concat([bytes.subarray(0, cut), Buffer.from('…')]);
}

const run = makeHost({ streams: 'files' });
const status = await runProgram(script, [], run);
const lines = run.stdout().toString('latin1').split('\n').filter((l) => l);
const bytes = (h) => Buffer.from(h === '-' ? '' : h, 'hex');
let failed = status !== 0 || lines.length === 0;
if (failed) console.log(`quote_table.js: status ${status}, ${lines.length} rows`);
for (const line of lines) {
  const [name, token, quote, expected] = line.split(' ');
  const problems = [];
  if (name === '(not-a-row)') problems.push(`not a row of the table: ${bytes(token).toString('latin1')}`);
  if (bytes(token).includes(Buffer.from('\ufffd'))) problems.push('the token holds U+FFFD itself: TextDecoder cannot tell it');
  if (quote !== expected) problems.push(`quoted ${quote}, the table has ${expected}`);
  const decoded = byDecoder(bytes(token)).toString('hex') || '-';
  if (quote !== decoded) problems.push(`quoted ${quote}, TextDecoder gives ${decoded}`);
  if (problems.length) {
    failed = true;
    console.log(`${name}: ${problems.join('; ')}`);
  }
}
console.log(`${lines.length} rows${failed ? ', some failed' : ', each as the table and TextDecoder have it'}`);
process.exitCode = failed ? 1 : 0;
