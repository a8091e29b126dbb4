// What a phone (or any keyboard) needs beside the answer line: the keyboard a number question
// asks for (inputmode, enterkeyhint, and a minus key where the keyboard has none), the key
// wait's control (a large Continue, or a tap on the terminal, is the key), the keys of a soft
// keyboard in a key wait (key code 229 and the text inserted), where focus goes as the program
// switches between lines and keys, and the answer kept in sight above the soft keyboard.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var keyMode = false;
  var numberExpected = false;

  function run() { return D.programs.session(); }

  // Where typing goes: the terminal itself in a key wait, the answer line otherwise.
  function ours(el) {
    return !el || el === document.body || el === $('answer') || el === $('key-button') ||
      el.classList.contains('xterm-helper-textarea');
  }

  function focusInput(force) {
    if (!force && !ours(document.activeElement)) return;
    if (!$('graph').hidden) return;
    if (keyMode) D.term.focus();
    else $('answer').focus({ preventScroll: true });
  }

  // host.setKeyMode: in a key wait every key goes to the program raw, through the terminal.
  function setKeyMode(on) {
    on = !!on;
    if (on === keyMode) return;
    var focused = ours(document.activeElement);
    keyMode = on;
    $('key-wait').hidden = !on;
    $('answer-form').hidden = on;
    D.answer.refresh();
    if (focused) focusInput(true);
  }

  // host.answerKind: the next line read is the answer to a number question.
  function answerKind(kind) {
    numberExpected = kind === 'real' || kind === 'integer';
    var field = $('answer');
    if (numberExpected) {
      field.inputMode = 'decimal';
      field.enterKeyHint = 'send';
    } else {
      field.removeAttribute('inputmode');
      field.removeAttribute('enterkeyhint');
    }
    field.dataset.kind = numberExpected ? kind : '';
    $('answer-minus').hidden = !numberExpected;
  }

  // After a read: once the line's end (or the end of input) has gone, plain text again.
  function delivered(bytes) {
    if (!numberExpected || bytes === null) return;
    if (!bytes.length || bytes[bytes.length - 1] === 10) answerKind('');
  }

  // A key for a wait from a tap: Enter, as any key would do.
  function tapKey() {
    var r = run();
    if (!keyMode || !r || r.ended || r.dead) return;
    r.ldisc.input('\r', false);
  }

  function insertMinus() {
    var field = $('answer');
    var at = field.selectionStart === null ? field.value.length : field.selectionStart;
    field.setRangeText('-', at, field.selectionEnd === null ? at : field.selectionEnd, 'end');
    D.answer.setLine(field.value);
    field.focus({ preventScroll: true });
  }

  // The answer line in the visual viewport (above a soft keyboard).
  function keepInSight() {
    var target = keyMode ? $('key-wait') : $('answer-form');
    if (!target || target.hidden || !run()) return;
    var vv = window.visualViewport;
    var box = target.getBoundingClientRect();
    var top = vv ? vv.offsetTop : 0;
    var height = vv ? vv.height : window.innerHeight;
    if (box.bottom > top + height || box.top < top) target.scrollIntoView({ block: 'end' });
  }

  function init() {
    var wrap = $('terminal');
    var textarea = wrap.querySelector('.xterm-helper-textarea');
    // The terminal's own text area is reached through the answer line, not by Tab.
    textarea.tabIndex = -1;
    textarea.addEventListener('focus', function () {
      if (!keyMode) focusInput(true);
    });
    // A soft keyboard's key is key code 229, and then the text inserted. xterm.js, in screen-
    // reader mode, takes text only from key events, and looks for a 229 key's text a moment
    // later, when it may not be there yet: the text is taken here, from the input event.
    var key229 = false;
    var keyDown = false;
    textarea.addEventListener('keydown', function (ev) {
      keyDown = true;
      key229 = ev.keyCode === 229;
      if (key229) ev.stopImmediatePropagation();
    }, true);
    textarea.addEventListener('keyup', function () { keyDown = false; }, true);
    textarea.addEventListener('input', function (ev) {
      var fromKey = keyDown && !key229;
      keyDown = false;
      key229 = false;
      if (!fromKey && !ev.isComposing && ev.inputType === 'insertText' && ev.data) D.term.input(ev.data, true);
    }, true);
    // Tab leaves the terminal while a line is typed; in a key wait it is a key.
    D.term.attachCustomKeyEventHandler(function (ev) {
      return keyMode || ev.key !== 'Tab';
    });
    wrap.addEventListener('click', function () { focusInput(true); });
    wrap.addEventListener('pointerup', function (ev) {
      if (ev.pointerType !== 'mouse') tapKey();
    });
    $('key-button').addEventListener('click', tapKey);
    var minus = $('answer-minus');
    // The minus key keeps the focus (and the soft keyboard) in the answer line.
    minus.addEventListener('pointerdown', function (ev) { ev.preventDefault(); });
    minus.addEventListener('click', insertMinus);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', keepInSight);
  }

  D.phone = {
    init: init, setKeyMode: setKeyMode, answerKind: answerKind, delivered: delivered,
    focusInput: focusInput, keepInSight: keepInSight,
    keyMode: function () { return keyMode; }
  };
})();
