// The page: the program list, the terminal (xterm.js, 80 x 25), the host object through which
// a program built for the browser talks to the outside world, the files and the graph window.
(function () {
  'use strict';

  var PROGRAMS = ['tabgraph', 'polyval', 'exprval', 'matcount'];
  // Environment variables the programs read, taken from the query string.
  var PROGRAM_VARIABLES = ['TABGRAPH_OUTPUT'];
  var COLS = 80;
  var ROWS = 25;
  // The programs refuse input files larger than this; a larger upload is refused at once.
  var FILE_LIMIT = 1048576;
  var EDITABLE = /\.(txt|dat)$/i;

  var strings = new DosnumStrings.Strings(navigator.languages || [navigator.language || 'en']);
  var t = strings.t.bind(strings);
  var encoder = new TextEncoder();
  var store = new DosnumFiles.FileStore();
  // The query string as it is now (starting a program rewrites it).
  function query() { return new URLSearchParams(location.search); }

  function $(id) { return document.getElementById(id); }

  function decodeBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function examples() {
    var out = {};
    var given = window.DOSNUM_EXAMPLES || {};
    Object.keys(given).forEach(function (name) { out[name] = decodeBase64(given[name]); });
    return out;
  }

  // ---- the terminal ---------------------------------------------------------------------

  var term = new Terminal({
    cols: COLS,
    rows: ROWS,
    convertEol: true,          // a tty's ONLCR: the programs write "\n"
    screenReaderMode: true,
    scrollback: 10000,
    allowProposedApi: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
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

  function fitTerminal() {
    var wrap = $('terminal');
    var screen = wrap.querySelector('.xterm-screen');
    if (!screen) return;
    var probe = 20;
    term.options.fontSize = probe;
    var box = screen.getBoundingClientRect();
    if (!box.width || !box.height) return;
    var availW = wrap.parentElement.clientWidth - 4;
    var availH = Math.max(window.innerHeight * 0.78, 160);
    var size = Math.floor(probe * Math.min(availW / box.width, availH / box.height) * 2) / 2;
    term.options.fontSize = Math.max(5, Math.min(size, 40));
  }

  // ---- the graph window -----------------------------------------------------------------

  var graph = {
    width: 0,
    height: 0,
    waiting: null,
    open: function (title, width, height) {
      $('graph-title').textContent = title || t('graph');
      $('graph').hidden = false;
      this.width = width;
      this.height = height;
      var canvas = $('graph-canvas');
      canvas.width = Math.max(1, width | 0);
      canvas.height = Math.max(1, height | 0);
      this.fit();
      return true;
    },
    show: function (rgba, width, height) {
      var canvas = $('graph-canvas');
      if ($('graph').hidden) this.open('', width, height);
      canvas.width = width;
      canvas.height = height;
      this.width = width;
      this.height = height;
      try {
        var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
        canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      } catch (e) {
        // A picture that does not match its size leaves the canvas blank.
      }
      this.fit();
      $('graph-close').focus({ preventScroll: true });
    },
    // The largest whole number of device pixels per picture pixel that fits the viewport.
    fit: function () {
      if ($('graph').hidden || !this.width || !this.height) return;
      var canvas = $('graph-canvas');
      var dpr = window.devicePixelRatio || 1;
      var bar = $('graph-bar').getBoundingClientRect().height || 40;
      var availW = (window.innerWidth - 24) * dpr;
      var availH = (window.innerHeight - bar - 40) * dpr;
      var scale = Math.max(1, Math.floor(Math.min(availW / this.width, availH / this.height)));
      canvas.dataset.scale = String(scale);
      canvas.style.width = (this.width * scale / dpr) + 'px';
      canvas.style.height = (this.height * scale / dpr) + 'px';
    },
    wait: function () {
      var self = this;
      if (this.waiting) this.end('interrupt');
      return new Promise(function (resolve) { self.waiting = resolve; });
    },
    end: function (how) {
      var resolve = this.waiting;
      this.waiting = null;
      if (resolve) resolve(how);
      return !!resolve;
    },
    close: function () {
      this.end('close');
      $('graph').hidden = true;
      term.focus();
    }
  };

  window.addEventListener('keydown', function (ev) {
    if (!graph.waiting) return;
    if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].indexOf(ev.key) >= 0) return;
    ev.preventDefault();
    ev.stopPropagation();
    graph.end(ev.ctrlKey && (ev.key === 'c' || ev.key === 'C') ? 'interrupt' : 'key');
  }, true);

  // ---- running a program ----------------------------------------------------------------

  var session = null;
  var loaded = {};
  // The files' store opened and seeded (init).
  var filesReady = null;

  function loadScript(name) {
    if (loaded[name]) return loaded[name];
    loaded[name] = new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = name + '.js';
      s.onload = function () { resolve(); };
      s.onerror = function () { delete loaded[name]; s.remove(); reject(new Error('missing')); };
      document.head.appendChild(s);
    });
    return loaded[name];
  }

  // Over http(s) a program's script fetches its .wasm itself; a page opened from disk may not
  // fetch files beside it, so there the bytes come first as a script of their own (.wasm.js).
  function loadProgram(name) {
    if (location.protocol !== 'file:') return loadScript(name);
    return loadScript(name + '.wasm').catch(function () {}).then(function () { return loadScript(name); });
  }

  // After the next paint (or 100 ms in a tab that paints nothing): what the page shows first is
  // painted before a program's download starts.
  function afterPaint() {
    return new Promise(function (resolve) {
      var timer = setTimeout(resolve, 100);
      requestAnimationFrame(function () { setTimeout(function () { clearTimeout(timer); resolve(); }, 0); });
    });
  }

  function wasmBinary(name) {
    var given = window.DOSNUM_WASM && window.DOSNUM_WASM[name];
    return given ? decodeBase64(given) : undefined;
  }

  function environment() {
    var env = { TERM: 'xterm-256color', COLORTERM: 'truecolor', LANG: 'C.UTF-8', HOME: '/home/web_user' };
    query().forEach(function (value, key) {
      if (PROGRAM_VARIABLES.indexOf(key) >= 0) env[key] = value;
    });
    return env;
  }

  function setStatus(text) {
    $('run-status').textContent = text;
  }

  function markProgram(name) {
    PROGRAMS.forEach(function (p) {
      var link = $('program-' + p);
      if (link) {
        if (p === name) link.setAttribute('aria-current', 'true');
        else link.removeAttribute('aria-current');
      }
    });
  }

  function makeHost(run, ldisc) {
    var exited = false;
    var never = new Promise(function () {});
    return {
      env: environment(),
      files: run.files,
      persist: function (name, bytes) {
        if (run.dead) return;
        store.put(String(name), new Uint8Array(bytes));
      },
      write: function (fd, bytes) {
        if (run.dead) return;
        var copy = new Uint8Array(bytes);
        // A test may ask for what the program wrote, stream by stream.
        if (window.dosnumTranscript) window.dosnumTranscript.push([fd, Array.from(copy)]);
        output.push(copy);
      },
      read: function (max) {
        if (!run.prompted) { run.prompted = true; document.dispatchEvent(new CustomEvent('dosnum:prompt')); }
        return run.dead ? never : ldisc.read(max);
      },
      waitInput: function (ms) { return run.dead ? never : ldisc.waitInput(ms); },
      setKeyMode: function (on) { ldisc.setKeyMode(on); },
      echoing: function () { return ldisc.echoing(); },
      size: function () {
        var screen = $('terminal').querySelector('.xterm-screen');
        var box = screen ? screen.getBoundingClientRect() : { width: 0, height: 0 };
        return { cols: term.cols, rows: term.rows, width: Math.round(box.width), height: Math.round(box.height) };
      },
      openWindow: function (title, width, height) { return run.dead ? false : graph.open(title, width, height); },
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

  function finish(run, line) {
    if (!$('graph').hidden) graph.close();
    output.flush(function () {
      if (run.dead) return;
      var prefix = term.buffer.active.cursorX ? '\r\n' : '';
      term.write(prefix + line + '\r\n');
      run.ended = true;
      setStatus(t('again', run.name));
    });
  }

  function start(name, fresh) {
    if (session) {
      session.dead = true;
      graph.end('interrupt');
      $('graph').hidden = true;
    }
    var run = { name: name, dead: false, ended: false, files: {} };
    session = run;
    var ldisc = new DosnumTty.LineDiscipline(function (text) { output.text(text); });
    ldisc.onInterrupt(function () { return graph.end('interrupt'); });
    run.ldisc = ldisc;
    if (fresh) term.reset();
    markProgram(name);
    setStatus(t('loading', name));
    document.title = name + ' — ' + t('title');
    try {
      history.replaceState(null, '', '?' + new URLSearchParams(
        [['program', name]].concat(Array.from(query().entries()).filter(function (e) { return e[0] !== 'program'; }))
      ).toString());
    } catch (e) { /* file:// may refuse: the page works without it */ }
    fitTerminal();
    $('terminal-section').scrollIntoView({ block: 'nearest' });
    term.focus();
    // The program's script loads while the files are read.
    var program = afterPaint().then(function () { return loadProgram(name); });
    Promise.all([filesReady.then(function () { return store.all(); }), program]).then(function (got) {
      got[0].forEach(function (bytes, fileName) { run.files[fileName] = bytes; });
      if (run.dead) return;
      setStatus('');
      var factory = window['dosnum_' + name];
      if (typeof factory !== 'function') throw new Error('missing');
      var result = factory({
        dosnumHost: makeHost(run, ldisc),
        wasmBinary: wasmBinary(name),
        onAbort: function (what) { failed(run, new Error(String(what))); }
      });
      if (result && typeof result.then === 'function') {
        result.then(null, function (err) { failed(run, err); });
      }
    }).catch(function (err) {
      if (run.dead) return;
      if (err && err.message === 'missing') {
        setStatus(t('missing', name));
        run.ended = true;
      } else {
        failed(run, err);
      }
    });
  }

  function failed(run, err) {
    if (run.dead || run.ended || run.failing) return;
    run.failing = true;
    finish(run, t('failed', run.name, (err && err.message) || String(err)));
  }

  // A fault inside a program's script that escapes it (after a wait, say) ends the run with
  // a message instead of leaving the page waiting for nothing.
  function escaped(err, file) {
    var run = session;
    if (!run || run.ended || run.dead) return;
    var where = String(file || '') + ' ' + String((err && err.stack) || '');
    if (where.indexOf(run.name + '.js') >= 0) failed(run, err || new Error('error'));
  }
  window.addEventListener('error', function (ev) { escaped(ev.error || new Error(ev.message), ev.filename); });
  window.addEventListener('unhandledrejection', function (ev) { escaped(ev.reason, ''); });

  term.onData(function (data) {
    var run = session;
    if (!run) return;
    if (run.ended) {
      if (data.indexOf('\r') >= 0) start(run.name, false);
      return;
    }
    // Replies of the terminal to the program's queries come outside any key or paste event.
    var ev = window.event;
    var typed = ev && /^(key|paste|input|composition|beforeinput)/.test(ev.type);
    run.ldisc.input(data, data.charCodeAt(0) === 0x1b && !typed);
  });

  // ---- files ----------------------------------------------------------------------------

  var fileUrls = [];
  var editing = null;

  function fileMessage(text) {
    $('file-message').textContent = text;
  }

  function refreshFiles() {
    return store.all().then(function (files) {
      fileUrls.forEach(function (url) { URL.revokeObjectURL(url); });
      fileUrls = [];
      var list = $('file-list');
      list.textContent = '';
      if (!files.size) {
        var empty = document.createElement('li');
        empty.textContent = t('noFiles');
        list.appendChild(empty);
      }
      files.forEach(function (bytes, name) {
        var li = document.createElement('li');
        var a = document.createElement('a');
        var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        fileUrls.push(url);
        a.href = url;
        a.download = name;
        a.textContent = name;
        a.className = 'file-link';
        li.appendChild(a);
        var size = document.createElement('span');
        size.className = 'file-size';
        size.textContent = t('bytes', bytes.length);
        li.appendChild(size);
        if (EDITABLE.test(name)) li.appendChild(button(t('edit'), function () { openEditor(name, bytes); }, 'edit'));
        li.appendChild(button(t('remove'), function () { store.remove(name); }, 'remove'));
        li.dataset.name = name;
        list.appendChild(li);
      });
      showStorageProblem();
    });
  }

  function showStorageProblem() {
    var note = $('storage-note');
    var problem = store.problem;
    note.hidden = !problem;
    if (problem === 'none') note.textContent = t('storageNone');
    else if (problem) note.textContent = t('storageFull', problem.full);
  }

  function button(label, onClick, kind) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.className = 'small ' + (kind || '');
    b.addEventListener('click', onClick);
    return b;
  }

  // Text as it is, or null where the textarea could not give the same bytes back.
  function asText(bytes) {
    var text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
      return null;
    }
    if (/[\x00-\x08\x0b\x0c\x0e-\x1f\x7f\ufeff]/.test(text)) return null;
    var crlf = /\r\n/.test(text);
    var bare = text.replace(/\r\n/g, '');
    if (/\r/.test(bare) || (crlf && /\n/.test(bare))) return null;
    return { text: crlf ? text.replace(/\r\n/g, '\n') : text, crlf: crlf };
  }

  function openEditor(name, bytes) {
    var content = asText(bytes);
    if (!content) {
      fileMessage(t('notText', name));
      return;
    }
    editing = { name: name, crlf: content.crlf };
    $('editor-name').textContent = name;
    $('editor-text').value = content.text;
    $('editor').hidden = false;
    $('editor-message').textContent = '';
    $('editor-text').focus();
  }

  function saveEditor() {
    if (!editing) return;
    var text = $('editor-text').value;
    if (editing.crlf) text = text.replace(/\n/g, '\r\n');
    var bytes = encoder.encode(text);
    var name = editing.name;
    store.put(name, bytes).then(function () {
      $('editor-message').textContent = t('saved', name, bytes.length);
    });
  }

  function upload(file) {
    if (!file) return;
    if (file.size > FILE_LIMIT) {
      fileMessage(t('tooLarge', file.name, file.size));
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return store.put(file.name, new Uint8Array(buffer)).then(function () {
        fileMessage(t('uploaded', file.name, buffer.byteLength));
      });
    }, function (err) {
      fileMessage(t('uploadFailed', file.name, err && err.message));
    });
  }

  // ---- the page -------------------------------------------------------------------------

  function texts() {
    document.documentElement.lang = strings.lang;
    document.title = t('title');
    document.querySelectorAll('[data-text]').forEach(function (el) {
      el.textContent = t(el.dataset.text);
    });
    var list = $('program-list');
    PROGRAMS.forEach(function (name) {
      var li = document.createElement('li');
      var a = document.createElement('a');
      a.id = 'program-' + name;
      a.href = '?program=' + name;
      a.className = 'program';
      var title = document.createElement('span');
      title.className = 'program-name';
      title.textContent = name;
      var desc = document.createElement('span');
      desc.className = 'program-description';
      desc.textContent = t(name);
      a.appendChild(title);
      a.appendChild(desc);
      a.addEventListener('click', function (ev) {
        ev.preventDefault();
        start(name, true);
      });
      li.appendChild(a);
      list.appendChild(li);
    });
  }

  function init() {
    texts();
    var wrap = $('terminal');
    term.open(wrap);
    // A touch on the terminal focuses its text area, which opens a phone's keyboard.
    wrap.addEventListener('touchend', function () { term.focus(); });
    wrap.addEventListener('click', function () { term.focus(); });
    // In screen-reader mode xterm.js takes text only from key events; text inserted without
    // one (dictation, an on-screen keyboard's suggestion, a character from outside the
    // keyboard's layout) is passed on here.
    var textarea = wrap.querySelector('.xterm-helper-textarea');
    var keyDown = false;
    textarea.addEventListener('keydown', function () { keyDown = true; }, true);
    textarea.addEventListener('keyup', function () { keyDown = false; }, true);
    textarea.addEventListener('input', function (ev) {
      var fromKey = keyDown;
      keyDown = false;
      if (!fromKey && !ev.isComposing && ev.inputType === 'insertText' && ev.data) term.input(ev.data, true);
    }, true);
    fitTerminal();
    window.addEventListener('resize', function () { fitTerminal(); graph.fit(); });
    // A tap on the picture is the key of a phone without a keyboard.
    $('graph-canvas').addEventListener('click', function () { graph.end('key'); });
    $('graph-close').addEventListener('click', function () {
      if (graph.waiting) graph.end('close');
      else graph.close();
    });
    $('upload').addEventListener('change', function () {
      upload(this.files && this.files[0]);
      this.value = '';
    });
    $('editor-save').addEventListener('click', saveEditor);
    $('editor-close').addEventListener('click', function () { $('editor').hidden = true; editing = null; });
    $('restore').addEventListener('click', function () {
      var given = examples();
      Object.keys(given).reduce(function (p, name) {
        return p.then(function () { return store.put(name, given[name]); });
      }, Promise.resolve());
    });
    store.onChange(refreshFiles);
    setStatus(t('pick'));
    filesReady = store.open().then(function () { return store.seed(examples()); });
    filesReady.then(refreshFiles);
    var wanted = query().get('program');
    if (PROGRAMS.indexOf(wanted) >= 0) start(wanted, true);
  }

  // For the tests and the curious: the page's parts.
  window.dosnumPage = { term: term, store: store, graph: graph, start: start, imageAddon: imageAddon,
                        session: function () { return session; } };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
