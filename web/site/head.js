// Runs in the head, before the first paint: the page's language (as strings.js chooses it), and,
// where the address names a program, that program's script and WebAssembly asked for at once,
// beside the page's own scripts rather than after them.
(function () {
  'use strict';
  var languages = navigator.languages || [navigator.language || 'en'];
  for (var i = 0; i < languages.length; i++) {
    var code = String(languages[i]).toLowerCase().split('-')[0];
    if (code === 'uk' || code === 'ru' || code === 'en') {
      document.documentElement.lang = code;
      break;
    }
  }
  var program = new URLSearchParams(location.search).get('program');
  if (['tabgraph', 'polyval', 'exprval', 'matcount'].indexOf(program) < 0 || location.protocol === 'file:') return;
  function preload(href, as) {
    var link = document.createElement('link');
    link.rel = 'preload';
    link.href = href;
    link.as = as;
    // The program's fetch of its .wasm is a CORS-mode request; the preload must be one to match.
    if (as === 'fetch') link.crossOrigin = 'anonymous';
    document.head.appendChild(link);
  }
  preload(program + '.js', 'script');
  preload(program + '.wasm', 'fetch');
})();
