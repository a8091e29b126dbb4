// A scripted `host` (web/host_library.js tells what a program asks of it) for running the
// browser's programs under node: standard input fed from bytes, as a file or as the page's
// terminal would give them (a cooked line at a time, or key by key in key mode), output
// collected per stream and in the order written, files from a folder, persisted files into a
// folder, a window that answers a key at once, and the exit status.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

const ctrlC = 0x03, ctrlD = 0x04;

// The files of a folder, {name: Uint8Array}, those of its folders as "folder/name"; none for a
// folder that is not there.
export function readFolder(folder, prefix = '') {
  const files = {};
  if (!folder || !fs.existsSync(folder)) return files;
  for (const name of fs.readdirSync(folder)) {
    const full = path.join(folder, name);
    if (fs.statSync(full).isDirectory()) Object.assign(files, readFolder(full, `${prefix}${name}/`));
    else files[prefix + name] = new Uint8Array(fs.readFileSync(full));
  }
  return files;
}

// options:
//   input      Uint8Array of standard input (a Ctrl-C byte there is Ctrl-C on the terminal)
//   streams    'files' (standard streams redirected to files) or 'terminal'
//   echo       false: the terminal's line mode shows nothing typed (a pty with echo off)
//   env, files, size ({cols, rows, width, height})
//   persistDir a folder where persisted files are written
//   window     true: the page has a window, which answers its wait with windowAnswer ('key')
//   replies    [[query, reply], ...] (strings): the terminal's answers, each time a query is
//              written; they reach standard input ahead of what is typed, as the page's do
//   pageCalls  true: the host has the optional answerKind and graphData
// events lists, in order, what the program did with the host: {write: fd, text}, {read: text,
// keyMode}, {answerKind}, {graphData}, {shown}, {opened}.
export function makeHost(options) {
  const input = options.input || new Uint8Array(0);
  let at = 0;
  let keyMode = false;
  const chunks = [];  // [{fd, bytes}] in the order written; fd 0 is the terminal's echo
  const persisted = {};
  const windowEvents = [];
  const keyModes = [];  // each setKeyMode, in order
  const replies = [];   // the terminal's answers not yet read
  const events = [];
  const encoder = new TextEncoder();
  let resolveExit;
  const exited = new Promise((resolve) => { resolveExit = resolve; });
  let exitCalls = 0;

  // What a cooked terminal gives a read: the typed line with its newline; on Ctrl-D the line so
  // far (nothing at its start: the end of input); null on Ctrl-C, which drops the line typed.
  function cookedLine(max) {
    let end = at;
    while (end < input.length && input[end] !== 0x0a && input[end] !== ctrlC && input[end] !== ctrlD) ++end;
    if (end < input.length && input[end] === ctrlC) {
      at = end + 1;
      return null;
    }
    const ended = end < input.length && input[end] === ctrlD;
    const stop = Math.min(ended ? end : Math.min(end + 1, input.length), at + max);
    const line = input.slice(at, stop);
    at = stop;
    if (ended && at === end) ++at;
    if (options.streams !== 'files' && options.echo !== false) chunks.push({ fd: 0, bytes: line });
    return line;
  }

  // What a read gives: the terminal's replies first, then the input as the streams give it.
  function readInput(max) {
    if (replies.length) {
      const reply = replies.shift();
      if (reply.length > max) replies.unshift(reply.slice(max));
      return reply.slice(0, max);
    }
    if (at >= input.length) return new Uint8Array(0);
    if (options.streams === 'files') {
      const n = Math.min(max, input.length - at);
      const part = input.slice(at, at + n);
      at += n;
      return part;
    }
    if (keyMode) {
      if (input[at] === ctrlC) {
        ++at;
        return null;
      }
      const n = Math.min(max, input.length - at);
      let end = at;
      while (end < at + n && input[end] !== ctrlC) ++end;
      const part = input.slice(at, end);
      at = end;
      return part;
    }
    return cookedLine(max);
  }

  const host = {
    env: options.env || {},
    files: options.files || {},
    streams: options.streams || 'terminal',
    persist(name, bytes) {
      persisted[name] = new Uint8Array(bytes);
      if (options.persistDir) fs.writeFileSync(path.join(options.persistDir, name), bytes);
    },
    write(fd, bytes) {
      chunks.push({ fd, bytes: new Uint8Array(bytes) });
      events.push({ write: fd, text: Buffer.from(bytes).toString() });
      const text = Buffer.from(bytes).toString('latin1');
      for (const [query, reply] of options.replies || [])
        for (let k = text.indexOf(query); k >= 0; k = text.indexOf(query, k + 1)) replies.push(encoder.encode(reply));
    },
    async read(max) {
      const bytes = readInput(max);
      events.push({ read: bytes === null ? null : Buffer.from(bytes).toString(), keyMode });
      return bytes;
    },
    async waitInput() {
      if (replies.length) return 'ready';
      if (at < input.length && input[at] === ctrlC) {
        ++at;
        return 'interrupt';
      }
      return 'ready';  // a byte, or the end of input, which a read tells
    },
    setKeyMode(on) {
      keyMode = !!on;
      keyModes.push(keyMode);
    },
    echoing() { return options.streams !== 'files' && options.echo !== false && !keyMode; },
    size() { return options.size || { cols: 80, rows: 25, width: 720, height: 425 }; },
    openWindow(title, width, height) {
      windowEvents.push({ open: title, width, height });
      events.push({ opened: !!options.window });
      return !!options.window;
    },
    showWindow(rgba, width, height) {
      windowEvents.push({ shown: new Uint8Array(rgba), width, height });
      events.push({ shown: true });
    },
    async waitWindow() { return options.windowAnswer || 'key'; },
    closeWindow() { windowEvents.push({ closed: true }); },
    exit(status) {
      ++exitCalls;
      resolveExit(status);
    },
  };

  if (options.pageCalls) {
    host.answerKind = (kind) => { events.push({ answerKind: kind }); };
    host.graphData = (data) => { events.push({ graphData: data }); };
  }

  const concat = (fd) => Buffer.concat(chunks.filter((c) => fd === undefined || c.fd === fd).map((c) => c.bytes));
  return {
    host,
    exited,
    stdout: () => concat(1),
    stderr: () => concat(2),
    screen: () => concat(undefined),  // echo and both streams, as the terminal shows them
    persisted,
    windowEvents,
    keyModes,
    events,
    exitCalls: () => exitCalls,
  };
}

// Runs the program's script (<program>.js) with the host: the exit status, or a failure when the
// program neither ends nor waits for the host (it would hang).
export async function runProgram(script, args, run) {
  const factory = require(path.resolve(script));
  const before = {
    exception: process.listeners('uncaughtException'),
    rejection: process.listeners('unhandledRejection'),
  };
  // The WebAssembly beside the script, given as bytes: this Emscripten's script would fetch()
  // its path under a node that has fetch.
  const wasm = path.resolve(script).replace(/\.js$/, '.wasm');
  const wasmBinary = fs.existsSync(wasm) ? new Uint8Array(fs.readFileSync(wasm)) : undefined;
  try {
    factory({ dosnumHost: run.host, arguments: args, wasmBinary });
    return await run.exited;
  } finally {
    // Emscripten's script adds process handlers of its own under node: one run's are not the
    // next one's.
    for (const [event, kept] of [['uncaughtException', before.exception], ['unhandledRejection', before.rejection]])
      for (const l of process.listeners(event)) if (!kept.includes(l)) process.removeListener(event, l);
  }
}
