// The editor of a text file of the folder: the bytes given back as they were, line ends
// (LF or CR LF) included; a file the textarea could not give back whole is not opened.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }
  var encoder = new TextEncoder();
  var editing = null;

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

  function open(name, bytes) {
    var content = asText(bytes);
    if (!content) {
      D.filesPanel.message('notText', D.filesPanel.named(name));
      return;
    }
    editing = { name: name, crlf: content.crlf };
    $('editor-name').textContent = name;
    $('editor-text').value = content.text;
    $('editor').hidden = false;
    $('editor-message').textContent = '';
    $('editor-text').focus();
  }

  function save() {
    if (!editing) return;
    var text = $('editor-text').value;
    if (editing.crlf) text = text.replace(/\n/g, '\r\n');
    var bytes = encoder.encode(text);
    var name = editing.name;
    D.filesPanel.endUndo();
    D.store.put(name, bytes).then(function () {
      D.filesPanel.fill($('editor-message'), 'saved', D.filesPanel.named(name), D.t('bytes', bytes.length));
    });
  }

  function close() {
    $('editor').hidden = true;
    editing = null;
  }

  function init() {
    $('editor-save').addEventListener('click', save);
    $('editor-close').addEventListener('click', close);
  }

  D.editor = { init: init, open: open, close: close };
})();
