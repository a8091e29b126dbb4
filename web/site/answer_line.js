// The answer line: a native text field under the terminal where a program's answers are typed
// and edited (Left, Right, Home, End, Delete, Backspace, paste, Up and Down for the earlier
// answers of this visit). Each change reaches the run's line discipline as the keys that make
// it (Backspaces, then the new characters), so the program reads, and the terminal echoes,
// exactly what typing at a tty gives; no editing key's escape sequence ever goes in. The field
// holds what the line discipline holds: a line it cut at its limit is cut here too.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var field = null;
  var shown = '';            // the field's text as the line discipline last took it
  var answers = [];          // the lines sent this visit, for Up and Down
  var recalled = -1;         // the index of the answer recalled, -1 for the line being typed
  var draft = '';

  function run() { return D.programs.session(); }
  function live() { var r = run(); return r && !r.ended && !r.dead ? r : null; }

  // Typed text without control characters (a paste may hold them); a tab stays, as typed.
  function clean(text) { return text.replace(/[\x00-\x08\x0a-\x1f\x7f]/g, ''); }

  // The field's text after the line discipline took it: what the line holds now.
  function refresh() {
    var r = live();
    var text = r ? r.ldisc.lineText() : (field ? field.value : '');
    shown = text;
    if (field && field.value !== text) {
      field.value = text;
      field.setSelectionRange(text.length, text.length);
    }
  }

  // Brings the line discipline's line to text: Backspaces over what differs, then the rest.
  function setLine(text) {
    var r = live();
    if (!r) {
      shown = text;
      if (field.value !== text) field.value = text;
      return;
    }
    var before = Array.from(shown);
    var after = Array.from(clean(text));
    var same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) same++;
    var keys = '\x7f'.repeat(before.length - same) + after.slice(same).join('');
    if (keys) r.ldisc.input(keys, false);
    // The caret stays where the field's own editing put it; text set here ends with it.
    var caret = field.value === text ? field.selectionStart : null;
    refresh();
    if (field.value === text && caret !== null) field.setSelectionRange(caret, caret);
    else field.setSelectionRange(field.value.length, field.value.length);
  }

  // Enter: the line goes to the program (or, once it has ended, the program runs again).
  function send() {
    var r = run();
    if (!r) return;
    if (r.ended) {
      field.value = '';
      shown = '';
      D.programs.start(r.name, false);
      return;
    }
    if (r.dead) return;
    setLine(field.value);
    var line = shown;
    if (line && answers[answers.length - 1] !== line) answers.push(line);
    recalled = -1;
    draft = '';
    r.ldisc.input('\r', false);
    refresh();
  }

  function control(ch) {
    var r = live();
    if (!r) return;
    setLine(field.value);
    r.ldisc.input(ch, false);
    refresh();
  }

  function recall(step) {
    if (!answers.length) return;
    if (recalled < 0) {
      if (step > 0) return;
      draft = field.value;
      recalled = answers.length;
    }
    var next = recalled + step;
    if (next < 0) return;
    if (next >= answers.length) {
      recalled = -1;
      setLine(draft);
    } else {
      recalled = next;
      setLine(answers[next]);
    }
    field.setSelectionRange(field.value.length, field.value.length);
  }

  // A paste of several lines: each whole line is sent as if typed and ended with Enter.
  function paste(ev) {
    var text = ev.clipboardData ? ev.clipboardData.getData('text/plain') : '';
    if (!/[\r\n]/.test(text)) return;
    ev.preventDefault();
    var value = field.value;
    var combined = value.slice(0, field.selectionStart) + text + value.slice(field.selectionEnd);
    var lines = combined.split(/\r\n|\r|\n/);
    var last = lines.pop();
    lines.forEach(function (line) {
      field.value = line;
      send();
    });
    setLine(last);
  }

  function keydown(ev) {
    if (ev.isComposing) return;
    var plainCtrl = ev.ctrlKey && !ev.altKey && !ev.metaKey && !ev.shiftKey;
    var key = ev.key && ev.key.length === 1 ? ev.key.toLowerCase() : ev.key;
    if (ev.key === 'ArrowUp' || ev.key === 'ArrowDown') {
      ev.preventDefault();
      recall(ev.key === 'ArrowUp' ? -1 : 1);
    } else if (plainCtrl && key === 'c' && field.selectionStart === field.selectionEnd) {
      ev.preventDefault();
      control('\x03');
    } else if (plainCtrl && key === 'd') {
      ev.preventDefault();
      control('\x04');
    } else if (plainCtrl && key === 'u') {
      ev.preventDefault();
      setLine('');
    }
  }

  function init() {
    field = $('answer');
    field.addEventListener('input', function (ev) {
      // A composition (IME) reaches the program when it is committed.
      if (ev.isComposing) return;
      setLine(field.value);
    });
    field.addEventListener('compositionend', function () { setLine(field.value); });
    field.addEventListener('keydown', keydown);
    field.addEventListener('paste', paste);
    $('answer-form').addEventListener('submit', function (ev) {
      ev.preventDefault();
      send();
    });
  }

  // A new run starts with an empty line.
  function reset() {
    shown = '';
    if (field) field.value = '';
    recalled = -1;
  }

  D.answer = {
    init: init, refresh: refresh, reset: reset, setLine: setLine,
    field: function () { return field; }
  };
})();
