// The files panel: the programs' folder listed with a download link for each file, its size,
// Edit for text and Delete; an upload, and the example files restored.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  // The programs refuse input files larger than this; a larger upload is refused at once.
  var FILE_LIMIT = 1048576;
  var EDITABLE = /\.(txt|dat)$/i;
  var fileUrls = [];

  function decodeBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The example files the folder starts with (examples.js).
  function examples() {
    var out = {};
    var given = window.DOSNUM_EXAMPLES || {};
    Object.keys(given).forEach(function (name) { out[name] = decodeBase64(given[name]); });
    return out;
  }

  function message(text) {
    $('file-message').textContent = text;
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
        a.textContent = name;
        a.className = 'file-link';
        li.appendChild(a);
        var size = document.createElement('span');
        size.className = 'file-size';
        size.textContent = D.t('bytes', bytes.length);
        li.appendChild(size);
        if (EDITABLE.test(name)) li.appendChild(button(D.t('edit'), function () { D.editor.open(name, bytes); }, 'edit'));
        li.appendChild(button(D.t('remove'), function () { store.remove(name); }, 'remove'));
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
      message(D.t('tooLarge', file.name, file.size));
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return D.store.put(file.name, new Uint8Array(buffer)).then(function () {
        message(D.t('uploaded', file.name, buffer.byteLength));
      });
    }, function (err) {
      message(D.t('uploadFailed', file.name, err && err.message));
    });
  }

  function restore() {
    var given = examples();
    Object.keys(given).reduce(function (p, name) {
      return p.then(function () { return D.store.put(name, given[name]); });
    }, Promise.resolve());
  }

  function init() {
    $('upload').addEventListener('change', function () {
      upload(this.files && this.files[0]);
      this.value = '';
    });
    $('restore').addEventListener('click', restore);
    D.store.onChange(refresh);
  }

  D.filesPanel = { init: init, refresh: refresh, examples: examples, message: message };
})();
