// The terminal's size: the font that makes 80 x 25 fit the space the page gives it.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};

  function fit() {
    var term = D.term;
    var wrap = document.getElementById('terminal');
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

  // What a program is told of the terminal: cells, and its text area in CSS pixels.
  function size() {
    var term = D.term;
    var screen = document.getElementById('terminal').querySelector('.xterm-screen');
    var box = screen ? screen.getBoundingClientRect() : { width: 0, height: 0 };
    return { cols: term.cols, rows: term.rows, width: Math.round(box.width), height: Math.round(box.height) };
  }

  D.terminalSize = { fit: fit, size: size };
})();
