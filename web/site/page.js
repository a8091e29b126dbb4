// The page put together: its texts, the terminal opened, the parts started, and the folder
// opened (the examples on a first visit) before the program of ?program=NAME starts.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};

  var strings = new DosnumStrings.Strings(navigator.languages || [navigator.language || 'en']);
  D.strings = strings;
  D.t = strings.t.bind(strings);
  D.store = new DosnumFiles.FileStore();

  function texts() {
    document.documentElement.lang = strings.lang;
    document.title = D.t('title');
    document.querySelectorAll('[data-text]').forEach(function (el) {
      el.textContent = D.t(el.dataset.text);
    });
  }

  function init() {
    var term = D.term;
    texts();
    var wrap = document.getElementById('terminal');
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
    D.terminalSize.fit();
    window.addEventListener('resize', function () { D.terminalSize.fit(); });
    D.graph.init();
    D.programs.init();
    D.filesPanel.init();
    D.editor.init();
    D.store.open().then(function () {
      return D.store.seed(D.filesPanel.examples());
    }).then(D.filesPanel.refresh).then(function () {
      var wanted = D.programs.wanted();
      if (wanted) D.programs.start(wanted, true);
    });
  }

  // For the tests and the curious: the page's parts.
  window.dosnumPage = { term: D.term, store: D.store, graph: D.graph, start: D.programs.start,
                        imageAddon: D.imageAddon, session: D.programs.session };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
