// Runs one of the browser's programs (or tools) under node as a shell would with redirected
// streams: standard input from this process's, output and error to this process's, the exit
// status as this process's.
//   node run_program.mjs SCRIPT.js [ARGS...]
import fs from 'node:fs';
import { makeHost, runProgram } from './node_host.mjs';

const [script, ...args] = process.argv.slice(2);
const input = fs.fstatSync(0).isFile() || fs.fstatSync(0).isFIFO() ? new Uint8Array(fs.readFileSync(0)) : new Uint8Array(0);
const run = makeHost({ input, streams: 'files', env: { LC_ALL: 'C.UTF-8' } });
const status = await runProgram(script, args, run);
process.stdout.write(run.stdout());
process.stderr.write(run.stderr());
process.exitCode = status;
