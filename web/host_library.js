// The programs' way to the page: an Emscripten JS library (--js-library) through which
// platform/platform_web.cpp and graphics/screen/canvas_output.cpp reach `host`, the object the page
// (or a test harness) passes as Module.dosnumHost. Each program is one classic script
// <program>.js beside its WebAssembly <program>.wasm, started with
//     dosnum_<program>({ dosnumHost: host })
// which fetches the WebAssembly and runs main at once (given wasmBinary, the bytes, it fetches
// nothing: the page opened from disk, which may not fetch files beside it). Everything the program does with the outside world goes through host,
// never through Emscripten's print, printErr, prompt() or its own TTY:
//   host.env                  {NAME: value}: set into the environment before main (TERM,
//                             COLORTERM, LANG, and a program's own variables such as
//                             TABGRAPH_OUTPUT).
//   host.files                {name: Uint8Array}: the programs' folder at start, written into the
//                             current folder (/home/web_user, in memory) before main. A name
//                             with a slash is a file in a folder of that folder (a harness's).
//   host.persist(name, bytes) after the program has replaced a file of its folder whole; returns
//                             at once (the page stores it in the background, all or nothing).
//   host.write(fd, bytes)     fd 1 or 2, a Uint8Array that is only valid during the call:
//                             exactly the bytes the Linux program writes to a UTF-8 terminal.
//   host.read(max)            Promise of a Uint8Array: 1 to max bytes of standard input; empty at
//                             the end of input (Ctrl-D on an empty line); null for Ctrl-C.
//   host.waitInput(ms)        Promise of "ready", "timeout" or "interrupt" (ms < 0: no limit).
//   host.setKeyMode(on)       on: each key at once, no echo; off: a line edited as on a cooked
//                             tty. The terminal's replies to queries arrive among the keys.
//   host.echoing()            typed text is shown (cooked mode).
//   host.size()               {cols, rows, width, height}: cells and the text area in CSS pixels.
//   host.resized()            optional: true once after each change of that size (a phone turned,
//                             its keyboard opened), as SIGWINCH tells a Linux program.
//   host.openWindow(title, w, h)  true when the page can show a window outside the terminal.
//   host.showWindow(rgba, w, h)   the picture, RGBA, w x h (tabgraph.png's pixels), scaled by the
//                             largest whole factor that fits.
//   host.waitWindow()         Promise of "key", "close" or "interrupt".
//   host.closeWindow()        removes the window.
//   host.exit(status)         called exactly once, when the program ends (130 after Ctrl-C).
// Optional, for a harness that replays dialogues with redirected streams, as a shell's
// "< answers > out 2> err" gives them:
//   host.streams              "files": standard input, output and error are regular files, not
//                             the terminal (no key mode, no screen clear, no terminal picture).
//                             Absent or "terminal": all three are the page's terminal.
// Optional, for a page that offers the right keys and tells a screen reader what is drawn; a
// host without them is not asked, and nothing the programs write or read changes:
//   host.answerKind(kind)     "real" or "integer": the next line read (host.read in line mode)
//                             answers a question for such a number. Called just before that read,
//                             once for each line the question reads (an empty line is read again).
//                             Not called when streams is "files".
//   host.graphData(data)      once, before the picture is first shown (host.showWindow, or on the
//                             terminal), what tabgraph drew it from; not called when streams is
//                             "files". data is an object (its numbers are the program's floats,
//                             to 9 significant digits: Math.fround gives each back exactly):
//       function              "sin(x)/x"
//       a, b, h               the interval and the step as the program holds them (numbers; a
//                             moved 1e-7 off zero, as the table's first x)
//       bText                 b as the table would print it ("%.3f")
//       max, maxText          the largest |y| of the table, which scales the graph, and it as
//                             the table prints it ("%.3f")
//       count                 the table's lines
//       stride                samples holds every stride-th of them (1: all; a long table is
//                             thinned to at most 2000)
//       samples               [{x, y, xText, yText}]: the table's lines, x and y as numbers and
//                             as printed there, digit for digit
//       width, height         the picture, in pixels (640, 480); its x axis is on row
//                             axisRow (239), its y axis on column axisColumn (319)
//       axisRow, axisColumn
//       curve                 [{x, y, row}]: one per pixel column from the left edge, as
//                             drawn: x, y = sin(x)/x and the pixel row (0 at the top) it set;
//                             a row outside 0..height-1 is off the picture
// A program of the page is never given a terminal that would ask the real tty: Emscripten's own
// TTY and print functions stay unused.

mergeInto(LibraryManager.library, {
  // Sets the environment and the folder up before main, and reports the end once.
  $dosnum__postset: 'dosnum.setUp();',
  $dosnum__deps: ['$ENV', '$FS', '$Asyncify'],
  $dosnum: {
    exited: false,
    pending: null,  // bytes a read gave beyond what the program asked for
    host: function () { return Module['dosnumHost']; },
    setUp: function () {
      var host = Module['dosnumHost'];
      if (!host) throw new Error('dosnum: Module.dosnumHost is missing');
      Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
        var env = host.env || {};
        for (var name in env) ENV[name] = String(env[name]);
        var folder = '/home/web_user';
        FS.mkdirTree(folder);
        var files = host.files || {};
        for (var file in files) {
          var slash = file.lastIndexOf('/');
          if (slash > 0) FS.mkdirTree(folder + '/' + file.slice(0, slash));
          FS.writeFile(folder + '/' + file, files[file]);
        }
        FS.chdir(folder);
      }]);
      var report = function (status) {
        if (dosnum.exited) return;
        dosnum.exited = true;
        host.exit(status);
      };
      Module['onExit'] = report;
      // A crash of the program (an abort) ends it as SIGABRT would on Linux.
      Module['onAbort'] = function () { report(134); };
      // The end never ends the process around it (under node, a test harness).
      quit_ = function (status, toThrow) { throw toThrow; };
      // main is started here rather than by Emscripten, which takes a main that waited (and
      // so returned early, to be resumed) for one that ended: the end comes when the resumed
      // main returns, or when it calls exit.
      Module['noInitialRun'] = true;
      Module['onRuntimeInitialized'] = function () {
        callMain(Module['arguments'] || []);
        if (!Asyncify.currData) return;  // main ended without a wait, and exit has run
        Asyncify.whenDone().then(function (status) {
          try {
            exit(status, true);
          } catch (e) {
            if (!(e instanceof ExitStatus)) throw e;
          }
        }, function (e) {
          if (!(e instanceof ExitStatus)) {
            report(134);
            throw e;
          }
        });
      };
    },
  },

  dosnum_host_streams_are_files__deps: ['$dosnum'],
  dosnum_host_streams_are_files: function () {
    return dosnum.host().streams === 'files' ? 1 : 0;
  },

  dosnum_host_write__deps: ['$dosnum'],
  dosnum_host_write: function (fd, data, size) {
    dosnum.host().write(fd, HEAPU8.subarray(data, data + size));
  },

  // The count of bytes read, 0 at the end of input, -1 for Ctrl-C.
  dosnum_host_read__deps: ['$dosnum', '$Asyncify'],
  dosnum_host_read: function (data, max) {
    var give = function (bytes) {
      var n = Math.min(bytes.length, max);
      HEAPU8.set(bytes.subarray(0, n), data);
      dosnum.pending = n < bytes.length ? bytes.slice(n) : null;
      return n;
    };
    if (dosnum.pending) return give(dosnum.pending);
    return Asyncify.handleAsync(function () {
      return Promise.resolve(dosnum.host().read(max)).then(function (bytes) {
        if (bytes === null) return -1;
        return give(bytes);
      });
    });
  },

  // 0 ready, 1 timeout, 2 Ctrl-C.
  dosnum_host_wait_input__deps: ['$dosnum', '$Asyncify'],
  dosnum_host_wait_input: function (timeout_ms) {
    if (dosnum.pending) return 0;
    return Asyncify.handleAsync(function () {
      return Promise.resolve(dosnum.host().waitInput(timeout_ms)).then(function (why) {
        return why === 'ready' ? 0 : why === 'timeout' ? 1 : 2;
      });
    });
  },

  dosnum_host_set_key_mode__deps: ['$dosnum'],
  dosnum_host_set_key_mode: function (on) { dosnum.host().setKeyMode(!!on); },

  dosnum_host_echoing__deps: ['$dosnum'],
  dosnum_host_echoing: function () { return dosnum.host().echoing() ? 1 : 0; },

  // cols, rows, width, height into four ints.
  dosnum_host_size__deps: ['$dosnum'],
  dosnum_host_size: function (out) {
    var s = dosnum.host().size() || {};
    var fields = [s.cols, s.rows, s.width, s.height];
    for (var k = 0; k < 4; ++k) HEAP32[(out >> 2) + k] = Math.max(0, Math.floor(fields[k] || 0));
  },

  dosnum_host_resized__deps: ['$dosnum'],
  dosnum_host_resized: function () {
    var host = dosnum.host();
    return host.resized && host.resized() ? 1 : 0;
  },

  dosnum_host_persist__deps: ['$dosnum'],
  dosnum_host_persist: function (name, data, size) {
    var host = dosnum.host();
    if (host.persist) host.persist(UTF8ToString(name), HEAPU8.slice(data, data + size));
  },

  dosnum_host_answer_kind__deps: ['$dosnum'],
  dosnum_host_answer_kind: function (integer) {
    var host = dosnum.host();
    // A read that the bytes held back answer does not reach the page: nothing to tell it.
    if (host.answerKind && !dosnum.pending) host.answerKind(integer ? 'integer' : 'real');
  },

  dosnum_host_takes_graph_data__deps: ['$dosnum'],
  dosnum_host_takes_graph_data: function () {
    return typeof dosnum.host().graphData === 'function' ? 1 : 0;
  },

  dosnum_host_graph_data__deps: ['$dosnum'],
  dosnum_host_graph_data: function (json, size) {
    dosnum.host().graphData(JSON.parse(UTF8ToString(json, size)));
  },

  dosnum_host_open_window__deps: ['$dosnum'],
  dosnum_host_open_window: function (title, width, height) {
    var host = dosnum.host();
    return host.openWindow && host.openWindow(UTF8ToString(title), width, height) ? 1 : 0;
  },

  dosnum_host_show_window__deps: ['$dosnum'],
  dosnum_host_show_window: function (rgba, width, height) {
    dosnum.host().showWindow(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },

  // 0 a key, 1 the window closed, 2 Ctrl-C.
  dosnum_host_wait_window__deps: ['$dosnum', '$Asyncify'],
  dosnum_host_wait_window: function () {
    return Asyncify.handleAsync(function () {
      return Promise.resolve(dosnum.host().waitWindow()).then(function (why) {
        return why === 'key' ? 0 : why === 'close' ? 1 : 2;
      });
    });
  },

  dosnum_host_close_window__deps: ['$dosnum'],
  dosnum_host_close_window: function () { dosnum.host().closeWindow(); },
});
