// A stand-in for a program built for the browser, following the same host contract: it
// reads commands line by line and answers through host.write, so that the page's tests can
// drive every part of the host without the real programs. Its name is its file's name.
(function () {
  'use strict';
  var name = /([a-z]+)\.js(?:[?#].*)?$/.exec(document.currentScript.src)[1];
  var encoder = new TextEncoder();
  var decoder = new TextDecoder();

  function hex(bytes) {
    return Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
  }

  // The picture the "window" command shows: a pattern every pixel of which differs from its
  // neighbours, so that a blurred or shifted copy cannot pass for it.
  function picture(width, height) {
    var rgba = new Uint8Array(width * height * 4);
    for (var y = 0; y < height; y++) {
      for (var x = 0; x < width; x++) {
        var i = (y * width + x) * 4;
        rgba[i] = (x * 37 + y * 11) & 255;
        rgba[i + 1] = (x * 5 + y * 53) & 255;
        rgba[i + 2] = ((x ^ y) * 29) & 255;
        rgba[i + 3] = 255;
      }
    }
    return rgba;
  }

  async function main(host) {
    var out = function (s) { host.write(1, encoder.encode(s)); };
    var env = host.env;
    out('fake ' + name + '\n');
    out('env ' + Object.keys(env).sort().map(function (k) { return k + '=' + env[k]; }).join(' ') + '\n');
    out('files ' + Object.keys(host.files).sort().map(function (f) {
      return f + ':' + host.files[f].length;
    }).join(' ') + '\n');

    // One line of input: null after Ctrl-C, '' at end of input with nothing typed.
    async function readLine() {
      var parts = [];
      for (;;) {
        var chunk = await host.read(1000);
        if (chunk === null) return null;
        if (!chunk.length) return parts.length ? decoder.decode(concat(parts)) : '';
        parts.push(new Uint8Array(chunk));
        if (chunk[chunk.length - 1] === 10) return decoder.decode(concat(parts));
      }
    }
    function concat(parts) {
      var n = parts.reduce(function (s, p) { return s + p.length; }, 0);
      var all = new Uint8Array(n);
      var at = 0;
      parts.forEach(function (p) { all.set(p, at); at += p.length; });
      return all;
    }

    for (;;) {
      out('? ');
      var line = await readLine();
      if (line === null) return host.exit(130);
      if (line === '') {
        out('end of input\n');
        return host.exit(1);
      }
      var ended = line.endsWith('\n');
      var text = ended ? line.slice(0, -1) : line;
      var words = text.split(' ');
      var command = words[0];
      if (command === 'echo') {
        var said = text.slice(5);
        var shown = said.length > 40 ? said.slice(0, 20) + '...' + said.slice(-10) : said;
        out('got ' + encoder.encode(said).length + ' bytes' + (ended ? '' : ' unended') + ': [' + shown + ']\n');
      } else if (command === 'write') {
        host.persist(words[1], encoder.encode(words.slice(2).join(' ')));
        out('wrote ' + words[1] + '\n');
      } else if (command === 'writebytes') {
        host.persist(words[1], new Uint8Array(words[2].match(/../g).map(function (h) { return parseInt(h, 16); })));
        out('wrote ' + words[1] + '\n');
      } else if (command === 'window') {
        var w = +words[1];
        var h = +words[2];
        if (!host.openWindow('fake ' + name, w, h)) {
          out('no window\n');
          continue;
        }
        // The numbers behind the picture, as tabgraph gives them.
        if (host.graphData) host.graphData({ fake: name, width: w, height: h });
        host.showWindow(picture(w, h), w, h);
        var how = await host.waitWindow();
        host.closeWindow();
        if (how === 'interrupt') return host.exit(130);
        out('window ended by ' + how + '\n');
      } else if (command === 'key') {
        host.setKeyMode(true);
        var echo = host.echoing();
        var key = await host.read(16);
        host.setKeyMode(false);
        if (key === null) return host.exit(130);
        out('key ' + hex(key) + (echo ? ' echoed' : '') + '\n');
      } else if (command === 'query') {
        // Primary device attributes: the terminal answers on standard input.
        if (words[1] !== 'cooked') host.setKeyMode(true);
        out('\x1b[c');
        var ready = await host.waitInput(5000);
        var reply = ready === 'ready' ? await host.read(64) : new Uint8Array(0);
        host.setKeyMode(false);
        out('reply ' + ready + ' ' + hex(reply || []) + '\n');
      } else if (command === 'flood') {
        for (var i = 0; i < +words[1]; i++) out('line ' + i + '\n');
      } else if (command === 'sixel') {
        // 12 x 12 pixels of pure red, as a sixel image.
        out('\x1bPq"1;1;12;12#1;2;100;0;0#1' + '!12~-'.repeat(2) + '\x1b\\\n');
      } else if (command === 'number') {
        // The next line is the answer to a number question ("real" or "integer").
        if (host.answerKind) host.answerKind(words[1]);
        out('number? ');
        var answer = await readLine();
        if (answer === null) return host.exit(130);
        out('number ' + hex(encoder.encode(answer)) + '\n');
      } else if (command === 'size') {
        out('size ' + JSON.stringify(host.size()) + '\n');
      } else if (command === 'crash') {
        throw new Error('crashed on purpose');
      } else if (command === 'exit') {
        return host.exit(+words[1]);
      } else {
        out('unknown ' + JSON.stringify(text) + '\n');
      }
    }
  }

  window['dosnum_' + name] = function (Module) {
    return main(Module.dosnumHost).then(function () { return Module; });
  };
  window.fakePicture = picture;
})();
