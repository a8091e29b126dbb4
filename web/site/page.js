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
    document.querySelectorAll('[data-label]').forEach(function (el) {
      el.setAttribute('aria-label', D.t(el.dataset.label));
    });
  }

  function init() {
    var term = D.term;
    texts();
    var wrap = document.getElementById('terminal');
    term.open(wrap);
    D.answer.init();
    D.phone.init();
    D.terminalSize.init();
    D.graph.init();
    D.programs.init();
    D.filesPanel.init();
    D.editor.init();
    // The folder opened and seeded, and the program of ?program=NAME started at once: it reads
    // the files when they are ready, while its script loads.
    D.filesReady = D.store.open().then(function () { return D.store.seed(D.filesPanel.examples()); });
    D.filesReady.then(D.filesPanel.refresh);
    var wanted = D.programs.wanted();
    if (wanted) D.programs.start(wanted, true);
  }

  // For the tests and the curious: the page's parts.
  window.dosnumPage = { term: D.term, store: D.store, graph: D.graph, start: D.programs.start,
                        imageAddon: D.imageAddon, session: D.programs.session };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
