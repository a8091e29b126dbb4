// The files panel: the programs' folder listed with a download link for each file, its size,
// Edit for text and Delete; an upload, and the example files restored. A delete and a restore
// can be undone from the notice they leave, until the next action here. Every file name shown
// is isolated in a <bdi>, so that its own direction marks never reorder the text around it.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  // The programs refuse input files larger than this; a larger upload is refused at once.
  var FILE_LIMIT = 1048576;
  var EDITABLE = /\.(txt|dat)$/i;
  var fileUrls = [];

  // Base64 as bytes: the example files here, a program's WebAssembly from disk (programs.js).
  var decodeBase64 = D.decodeBase64 = function (text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  };

  // The example files the folder starts with (examples.js).
  function examples() {
    var out = {};
    var given = window.DOSNUM_EXAMPLES || {};
    Object.keys(given).forEach(function (name) { out[name] = decodeBase64(given[name]); });
    return out;
  }

  // A file name for a message or the list: a <bdi> of its own direction.
  function named(name) {
    var bdi = document.createElement('bdi');
    bdi.textContent = name;
    return bdi;
  }

  // Fills el with the text of key, each argument a string or a node (a named() file name).
  function fill(el, key) {
    var args = Array.prototype.slice.call(arguments, 2);
    el.textContent = '';
    D.strings.parts(key, args).forEach(function (piece) {
      el.appendChild(typeof piece === 'string' ? document.createTextNode(piece) : piece);
    });
  }

  // The panel's message, in its live region; any message ends the undo offered before it.
  function message(key) {
    var args = Array.prototype.slice.call(arguments, 1);
    dropUndo();
    fill.apply(null, [$('file-message'), key].concat(args));
  }

  // What the last delete or restore replaced: {before: Map name -> bytes or null (absent),
  // after: the same names as that action left them}; null when there is nothing to undo.
  var undoable = null;
  var undoTimer = 0;
  var UNDO_MS = 30000;

  function dropUndo() {
    undoable = null;
    clearTimeout(undoTimer);
    var b = $('file-undo');
    if (!b) return;
    var had = document.activeElement === b;
    b.remove();
    if (had) $('restore').focus();
  }

  function same(a, b) {
    if (a === null || b === null) return a === b;
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // The notice of a delete or a restore with its Undo button, which takes the focus (the button
  // pressed may be gone with its file). It lasts 30 s, longer while the button has the focus.
  function offerUndo(before, after, key, what) {
    message(key, what);
    undoable = { before: before, after: after };
    var b = button(D.t('undo'), undo, 'undo');
    b.id = 'file-undo';
    $('file-message').appendChild(document.createTextNode(' '));
    $('file-message').appendChild(b);
    var expire = function () {
      if (document.activeElement === b) undoTimer = setTimeout(expire, UNDO_MS);
      else if (undoable) dropUndo();
    };
    undoTimer = setTimeout(expire, UNDO_MS);
    b.focus();
  }

  // Puts back the files as they were before the action, unless one of them has changed since
  // (a program wrote it, another tab): then nothing is undone, and the message says which.
  function undo() {
    var u = undoable;
    if (!u) return;
    dropUndo();
    D.store.all().then(function (files) {
      var names = Array.from(u.before.keys());
      var changed = names.filter(function (n) { return !same(files.has(n) ? files.get(n) : null, u.after.get(n)); });
      if (changed.length) {
        message('notUndone', named(changed[0]));
        return;
      }
      return names.reduce(function (p, n) {
        return p.then(function () {
          var bytes = u.before.get(n);
          return bytes === null ? D.store.remove(n) : D.store.put(n, bytes);
        });
      }, Promise.resolve()).then(function () { message('undone', namesList(names)); });
    });
  }

  // Names as one piece of a message: each in its <bdi>, separated by commas.
  function namesList(names) {
    var span = document.createElement('span');
    names.forEach(function (n, i) {
      if (i) span.appendChild(document.createTextNode(', '));
      span.appendChild(named(n));
    });
    return span;
  }

  function remove(name, bytes) {
    D.store.remove(name).then(function () {
      offerUndo(new Map([[name, bytes]]), new Map([[name, null]]), 'removed', named(name));
    });
  }

  function button(label, onClick, kind) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.className = 'small ' + (kind || '');
    b.addEventListener('click', onClick);
    return b;
  }

  function refresh() {
    var store = D.store;
    return store.all().then(function (files) {
      fileUrls.forEach(function (url) { URL.revokeObjectURL(url); });
      fileUrls = [];
      var list = $('file-list');
      list.textContent = '';
      if (!files.size) {
        var empty = document.createElement('li');
        empty.textContent = D.t('noFiles');
        list.appendChild(empty);
      }
      files.forEach(function (bytes, name) {
        var li = document.createElement('li');
        var a = document.createElement('a');
        var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        fileUrls.push(url);
        a.href = url;
        a.download = name;
        a.appendChild(named(name));
        a.className = 'file-link';
        li.appendChild(a);
        var size = document.createElement('span');
        size.className = 'file-size';
        size.textContent = D.t('bytes', bytes.length);
        li.appendChild(size);
        if (EDITABLE.test(name)) li.appendChild(button(D.t('edit'), function () { D.editor.open(name, bytes); }, 'edit'));
        li.appendChild(button(D.t('remove'), function () { remove(name, bytes); }, 'remove'));
        li.dataset.name = name;
        list.appendChild(li);
      });
      storageProblem();
    });
  }

  function storageProblem() {
    var note = $('storage-note');
    var problem = D.store.problem;
    note.hidden = !problem;
    if (problem === 'none') note.textContent = D.t('storageNone');
    else if (problem) note.textContent = D.t('storageFull', problem.full);
  }

  function upload(file) {
    if (!file) return;
    if (file.size > FILE_LIMIT) {
      message('tooLarge', named(file.name), D.t('bytes', file.size));
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return D.store.put(file.name, new Uint8Array(buffer)).then(function () {
        message('uploaded', named(file.name), D.t('bytes', buffer.byteLength));
      });
    }, function (err) {
      message('uploadFailed', named(file.name), String(err && err.message));
    });
  }

  // The example files put back; those it replaces (or adds) can be had back by Undo.
  function restore() {
    var given = examples();
    D.store.all().then(function (files) {
      var before = new Map();
      var after = new Map();
      Object.keys(given).forEach(function (name) {
        var had = files.has(name) ? files.get(name) : null;
        if (same(had, given[name])) return;
        before.set(name, had);
        after.set(name, given[name]);
      });
      if (!before.size) {
        message('unchanged');
        return;
      }
      return Array.from(after.keys()).reduce(function (p, name) {
        return p.then(function () { return D.store.put(name, given[name]); });
      }, Promise.resolve()).then(function () {
        offerUndo(before, after, 'restored', namesList(Array.from(after.keys())));
      });
    });
  }

  function init() {
    $('upload').addEventListener('change', function () {
      upload(this.files && this.files[0]);
      this.value = '';
    });
    $('restore').addEventListener('click', restore);
    D.store.onChange(refresh);
  }

  D.filesPanel = { init: init, refresh: refresh, examples: examples, message: message, named: named, fill: fill,
                    endUndo: dropUndo };
})();
