// The bridge to a running program: the host object its script is given (the calls are described
// in host_library.js), bound to one run and its line discipline.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};

  // Environment variables the programs read, taken from the query string.
  var PROGRAM_VARIABLES = ['TABGRAPH_OUTPUT'];

  function environment() {
    var env = { TERM: 'xterm-256color', COLORTERM: 'truecolor', LANG: 'C.UTF-8', HOME: '/home/web_user' };
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (PROGRAM_VARIABLES.indexOf(key) >= 0) env[key] = value;
    });
    return env;
  }

  // run: {files, dead, status}; ldisc: its line discipline; finish(run, line) ends it.
  function makeHost(run, ldisc, finish) {
    var graph = D.graph;
    var exited = false;
    var never = new Promise(function () {});
    var seenSize = D.terminalSize.changes();
    return {
      env: environment(),
      files: run.files,
      persist: function (name, bytes) {
        if (run.dead) return;
        D.store.put(String(name), new Uint8Array(bytes));
      },
      write: function (fd, bytes) {
        if (run.dead) return;
        var copy = new Uint8Array(bytes);
        // A test may ask for what the program wrote, stream by stream.
        if (window.dosnumTranscript) window.dosnumTranscript.push([fd, Array.from(copy)]);
        D.output.push(copy);
      },
      read: function (max) {
        // The first read of a run is its first prompt: the service worker is registered after it.
        if (!run.prompted) { run.prompted = true; document.dispatchEvent(new CustomEvent('dosnum:prompt')); }
        if (run.dead) return never;
        return ldisc.read(max).then(function (bytes) {
          if (!run.dead) D.phone.delivered(bytes);
          return bytes;
        });
      },
      waitInput: function (ms) { return run.dead ? never : ldisc.waitInput(ms); },
      setKeyMode: function (on) {
        ldisc.setKeyMode(on);
        if (!run.dead) D.phone.setKeyMode(on);
      },
      // The next line read is the answer to a number question ("real" or "integer").
      answerKind: function (kind) { if (!run.dead) D.phone.answerKind(String(kind)); },
      echoing: function () { return ldisc.echoing(); },
      size: function () { return D.terminalSize.size(); },
      // True once after each change of the terminal's size, as SIGWINCH tells a Linux program.
      resized: function () {
        var now = D.terminalSize.changes();
        if (now === seenSize) return false;
        seenSize = now;
        return true;
      },
      openWindow: function (title, width, height) { return run.dead ? false : graph.open(title, width, height); },
      // The numbers behind the picture tabgraph is about to show, for its description and sound.
      graphData: function (data) { if (!run.dead) graph.setData(data); },
      showWindow: function (rgba, width, height) { if (!run.dead) graph.show(rgba, width, height); },
      waitWindow: function () { return run.dead ? never : graph.wait(); },
      closeWindow: function () { if (!run.dead) graph.close(); },
      exit: function (status) {
        if (run.dead || exited) return;
        exited = true;
        run.status = status;
        finish(run, '[exit status ' + status + ']');
      }
    };
  }

  D.makeHost = makeHost;
})();
