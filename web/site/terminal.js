// The terminal (xterm.js with its image addon) and the program's output on its way to it.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  var encoder = new TextEncoder();

  var term = new Terminal({
    cols: 80,
    rows: 25,
    convertEol: true,          // a tty's ONLCR: the programs write "\n"
    screenReaderMode: true,
    scrollback: 10000,
    allowProposedApi: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    // The programs' colours kept legible on the background (WCAG's 4.5:1).
    minimumContrastRatio: 4.5,
    theme: { background: '#101418', foreground: '#e6e6e6' }
  });
  var imageAddon = null;
  if (window.ImageAddon && window.ImageAddon.ImageAddon) {
    imageAddon = new window.ImageAddon.ImageAddon({ sixelSupport: true, iipSupport: false });
    term.loadAddon(imageAddon);
  }

  // Bytes for the terminal, gathered while the program runs and written in one piece when it
  // yields, so that a long table costs one write and the page stays responsive.
  var output = {
    chunks: [],
    size: 0,
    scheduled: false,
    push: function (bytes) {
      if (!bytes.length) return;
      this.chunks.push(bytes);
      this.size += bytes.length;
      if (!this.scheduled) {
        this.scheduled = true;
        var self = this;
        Promise.resolve().then(function () { self.flush(); });
      }
    },
    text: function (s) { this.push(encoder.encode(s)); },
    flush: function (then) {
      this.scheduled = false;
      if (this.size) {
        var data = new Uint8Array(this.size);
        var at = 0;
        this.chunks.forEach(function (c) { data.set(c, at); at += c.length; });
        this.chunks = [];
        this.size = 0;
        term.write(data, then);
      } else if (then) {
        term.write('', then);
      }
    }
  };

  D.term = term;
  D.imageAddon = imageAddon;
  D.output = output;
})();
