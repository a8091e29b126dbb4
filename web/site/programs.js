// The program list and the runs: one program at a time in the terminal, loaded on first use,
// started from its card or from ?program=NAME, and run again by Enter once it has ended.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var PROGRAMS = ['tabgraph', 'polyval', 'exprval', 'matcount'];
  var session = null;
  var loaded = {};

  function query() { return new URLSearchParams(location.search); }

  // A script that did not load is missing from the folder, or, over http(s), may be out of
  // reach: the network is down when even a HEAD request for it fails ('offline').
  function loadScript(name) {
    if (loaded[name]) return loaded[name];
    loaded[name] = new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = name + '.js';
      s.onload = function () { resolve(); };
      s.onerror = function () {
        delete loaded[name];
        s.remove();
        whyNotLoaded(s.src).then(function (why) { reject(new Error(why)); });
      };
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
    return given ? D.decodeBase64(given) : undefined;
  }

  function whyNotLoaded(url) {
    if (!/^https?:$/.test(location.protocol)) return Promise.resolve('missing');
    if (navigator.onLine === false) return Promise.resolve('offline');
    return fetch(url, { method: 'HEAD', cache: 'no-store' }).then(function (response) {
      return response.status === 404 || response.status === 410 ? 'missing' : 'offline';
    }, function () { return 'offline'; });
  }

  // The run's status line; with retry, a button beside the text that runs name again.
  function setStatus(text, retry) {
    var status = $('run-status');
    status.textContent = text;
    if (!retry) return;
    var b = document.createElement('button');
    b.type = 'button';
    b.id = 'run-retry';
    b.className = 'small';
    b.textContent = D.t('retry');
    b.addEventListener('click', function () { start(retry, false); });
    status.appendChild(document.createTextNode(' '));
    status.appendChild(b);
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

  function finish(run, line) {
    if (!$('graph').hidden) D.graph.close();
    D.output.flush(function () {
      if (run.dead) return;
      var term = D.term;
      var prefix = term.buffer.active.cursorX ? '\r\n' : '';
      term.write(prefix + line + '\r\n');
      run.ended = true;
      D.phone.setKeyMode(false);
      D.phone.answerKind('');
      setStatus(D.t('again', run.name));
    });
  }

  function start(name, fresh) {
    var term = D.term;
    if (session) {
      session.dead = true;
      D.graph.drop();
    }
    var run = { name: name, dead: false, ended: false, files: {} };
    session = run;
    var ldisc = new DosnumTty.LineDiscipline(function (text) { D.output.text(text); });
    ldisc.onInterrupt(function () { return D.graph.end('interrupt'); });
    run.ldisc = ldisc;
    if (fresh) term.reset();
    D.answer.reset();
    D.phone.setKeyMode(false);
    D.phone.answerKind('');
    $('answer').disabled = false;
    markProgram(name);
    setStatus(D.t('loading', name));
    document.title = name + ' — ' + D.t('title');
    try {
      history.replaceState(null, '', '?' + new URLSearchParams(
        [['program', name]].concat(Array.from(query().entries()).filter(function (e) { return e[0] !== 'program'; }))
      ).toString());
    } catch (e) { /* file:// may refuse: the page works without it */ }
    D.terminalSize.fit();
    $('terminal-section').scrollIntoView({ block: 'start' });
    D.phone.focusInput(true);
    // The program's script loads while the files are read.
    var program = afterPaint().then(function () { return loadProgram(name); });
    Promise.all([D.filesReady.then(function () { return D.store.all(); }), program]).then(function (got) {
      got[0].forEach(function (bytes, fileName) { run.files[fileName] = bytes; });
      if (run.dead) return;
      setStatus('');
      var factory = window['dosnum_' + name];
      if (typeof factory !== 'function') throw new Error('missing');
      var result = factory({
        dosnumHost: D.makeHost(run, ldisc, finish),
        wasmBinary: wasmBinary(name),
        onAbort: function (what) { failed(run, new Error(String(what))); }
      });
      if (result && typeof result.then === 'function') {
        result.then(null, function (err) { failed(run, err); });
      }
    }).catch(function (err) {
      if (run.dead) return;
      if (err && err.message === 'missing') {
        setStatus(D.t('missing', name));
        run.ended = true;
      } else if (err && err.message === 'offline') {
        setStatus(D.t('offline', name), name);
        run.ended = true;
        run.offline = true;
      } else {
        failed(run, err);
      }
    });
  }

  function failed(run, err) {
    if (run.dead || run.ended || run.failing) return;
    run.failing = true;
    finish(run, D.t('failed', run.name, (err && err.message) || String(err)));
  }

  // A fault inside a program's script that escapes it (after a wait, say) ends the run with
  // a message instead of leaving the page waiting for nothing.
  function escaped(err, file) {
    var run = session;
    if (!run || run.ended || run.dead) return;
    var where = String(file || '') + ' ' + String((err && err.stack) || '');
    if (where.indexOf(run.name + '.js') >= 0) failed(run, err || new Error('error'));
  }

  // What the terminal sends (keys, a paste, its replies) goes to the run's line discipline.
  function terminalData(data) {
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
    D.answer.refresh();
  }

  // The cards of the programs, each a link to ?program=NAME that starts it in place: those of
  // the page's markup (there so that they paint before any script), made where missing.
  function list() {
    var ul = $('program-list');
    PROGRAMS.forEach(function (name) {
      var a = $('program-' + name);
      if (!a) {
        var li = document.createElement('li');
        a = document.createElement('a');
        a.id = 'program-' + name;
        a.href = '?program=' + name;
        a.className = 'program';
        var title = document.createElement('span');
        title.className = 'program-name';
        title.textContent = name;
        var desc = document.createElement('span');
        desc.className = 'program-description';
        desc.textContent = D.t(name);
        a.appendChild(title);
        a.appendChild(desc);
        li.appendChild(a);
        ul.appendChild(li);
      }
      a.addEventListener('click', function (ev) {
        ev.preventDefault();
        start(name, true);
      });
    });
  }

  function init() {
    list();
    window.addEventListener('error', function (ev) { escaped(ev.error || new Error(ev.message), ev.filename); });
    window.addEventListener('unhandledrejection', function (ev) { escaped(ev.reason, ''); });
    // Back online: a program the network kept from loading is tried again.
    window.addEventListener('online', function () {
      if (session && session.offline && !session.dead) start(session.name, false);
    });
    D.term.onData(terminalData);
    setStatus(D.t('pick'));
  }

  // The program the query string names, if any.
  function wanted() {
    var name = query().get('program');
    return PROGRAMS.indexOf(name) >= 0 ? name : null;
  }

  D.programs = {
    names: PROGRAMS, init: init, start: start, wanted: wanted,
    session: function () { return session; }
  };
})();
