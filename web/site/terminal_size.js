// The terminal's size: at most 80 x 25, in a font of at least 13 CSS px. Where 80 columns or
// 25 rows do not fit in that font (a phone), there are fewer, as in a smaller terminal window;
// the rows fill the box that style.css reserves, which leaves room for the answer line in the
// visual viewport (above a soft keyboard). The program learns of a change as a terminal's
// program does (host.resized).
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var MAX_COLS = 80;
  var MAX_ROWS = 25;
  var MIN_COLS = 20;
  var MIN_ROWS = 8;
  var MIN_FONT = 13;
  var MAX_FONT = 40;
  var PROBE = 20;
  // The status line above the box and the answer line below it, as style.css leaves for them.
  var RESERVED = 104;
  var changes = 0;

  // The space the page gives the terminal's cells, in CSS px: the box's, which style.css sizes
  // to the screen before any script. A soft keyboard (a visual viewport lower than the window)
  // leaves less: the box then takes what is above it, less the status and answer lines.
  function room() {
    var box = $('terminal-box');
    var vv = window.visualViewport;
    var limit = '';
    if (vv && vv.height < window.innerHeight - 1) limit = Math.max(vv.height - RESERVED, 120) + 'px';
    box.style.minHeight = box.style.maxHeight = limit;
    var style = getComputedStyle(box);
    var padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    var padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    return { width: box.clientWidth - padX - 2, height: box.clientHeight - padY };
  }

  function fit() {
    var term = D.term;
    var screen = $('terminal').querySelector('.xterm-screen');
    if (!screen) return;
    var cols = term.cols;
    var rows = term.rows;
    term.options.fontSize = PROBE;
    var box = screen.getBoundingClientRect();
    if (!box.width || !box.height) return;
    // One cell per font px.
    var cellW = box.width / cols / PROBE;
    var cellH = box.height / rows / PROBE;
    var space = room();
    var font = Math.min(space.width / (MAX_COLS * cellW), space.height / (MAX_ROWS * cellH), MAX_FONT);
    font = Math.max(MIN_FONT, Math.floor(font * 2) / 2);
    var newCols = Math.max(MIN_COLS, Math.min(MAX_COLS, Math.floor(space.width / (cellW * font))));
    var newRows = Math.max(MIN_ROWS, Math.min(MAX_ROWS, Math.floor(space.height / (cellH * font))));
    term.options.fontSize = font;
    if (newCols !== cols || newRows !== rows) {
      term.resize(newCols, newRows);
      changes++;
    }
  }

  // What a program is told of the terminal: cells, and its text area in CSS pixels.
  function size() {
    var term = D.term;
    var screen = $('terminal').querySelector('.xterm-screen');
    var box = screen ? screen.getBoundingClientRect() : { width: 0, height: 0 };
    return { cols: term.cols, rows: term.rows, width: Math.round(box.width), height: Math.round(box.height) };
  }

  var scheduled = false;
  function fitSoon() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(function () {
      scheduled = false;
      fit();
      if (D.phone) D.phone.keepInSight();
    });
  }

  function init() {
    fit();
    window.addEventListener('resize', fitSoon);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', fitSoon);
  }

  D.terminalSize = {
    init: init, fit: fit, size: size,
    // The count of changes of size so far: a program compares it with the one it last saw.
    changes: function () { return changes; }
  };
})();
