// The graph's window: tabgraph's picture over the page, as large as the screen allows, and the
// wait for a key, a tap on the picture or Close. The keys of the window's own controls (Tab,
// Enter and Space on a control, the stepper's arrows) work those controls instead. Beside the
// picture, the graph's description and sound (graph_access.js) are given
// the numbers the program drew with (host.graphData).
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var MODIFIERS = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'];
  var STEPPER_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown'];

  function focusables() {
    return Array.from($('graph').querySelectorAll('button, [href], input, select, textarea, [tabindex]'))
      .filter(function (el) { return !el.disabled && el.tabIndex >= 0 && el.getClientRects().length; });
  }

  // A key the window's own controls take: Tab, Enter or Space on a control, the stepper's keys.
  function controlKey(ev) {
    var target = ev.target;
    var inside = target && target.closest && target.closest('#graph');
    if (!inside) return false;
    if (ev.key === 'Tab') return true;
    var control = target.closest('button, [role="button"], [role="slider"], input, select, a[href]');
    if (!control) return false;
    if ((ev.key === 'Enter' || ev.key === ' ') && !ev.ctrlKey && !ev.altKey && !ev.metaKey) return true;
    return STEPPER_KEYS.indexOf(ev.key) >= 0 && !!target.closest('#graph-access [role="slider"]');
  }

  var graph = {
    width: 0,
    height: 0,
    waiting: null,
    data: null,
    access: null,
    open: function (title, width, height) {
      $('graph-title').textContent = title || D.t('graph');
      $('graph').hidden = false;
      this.width = width;
      this.height = height;
      var canvas = $('graph-canvas');
      canvas.width = Math.max(1, width | 0);
      canvas.height = Math.max(1, height | 0);
      this.label();
      this.fit();
      return true;
    },
    // host.graphData: the numbers behind the picture, for its description and sound.
    setData: function (data) {
      this.data = data || null;
    },
    label: function () {
      var canvas = $('graph-canvas');
      canvas.setAttribute('aria-label', D.t('graphLabel'));
      // The description alone where the module gives one, else all its container says.
      if (this.access) canvas.setAttribute('aria-describedby', $('graph-description') ? 'graph-description' : 'graph-access');
      else canvas.removeAttribute('aria-describedby');
    },
    attach: function () {
      var self = this;
      var data = this.data;
      if (!data || this.access) return;
      if ($('graph').hidden || !window.dosnumGraphAccess) return;
      try {
        self.access = window.dosnumGraphAccess.attach($('graph-access'), data, D.strings.lang) || null;
      } catch (e) {
        self.access = null;
      }
    },
    detach: function () {
      var access = this.access;
      this.access = null;
      this.data = null;
      if (access && typeof access.detach === 'function') {
        try { access.detach(); } catch (e) { /* the picture goes anyway */ }
      }
      $('graph-access').textContent = '';
    },
    show: function (rgba, width, height) {
      var canvas = $('graph-canvas');
      if ($('graph').hidden) this.open('', width, height);
      canvas.width = width;
      canvas.height = height;
      this.width = width;
      this.height = height;
      try {
        var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
        canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      } catch (e) {
        // A picture that does not match its size leaves the canvas blank.
      }
      this.attach();
      this.label();
      this.fit();
      $('graph-close').focus({ preventScroll: true });
    },
    // The picture as large as the window's room allows, its shape kept. Where a whole number of
    // device pixels per picture pixel comes near that size (a desktop), that whole scale;
    // otherwise (a phone, 2-3 device pixels a CSS pixel) the full size, by nearest neighbour.
    fit: function () {
      if ($('graph').hidden || !this.width || !this.height) return;
      var canvas = $('graph-canvas');
      var dpr = window.devicePixelRatio || 1;
      var beside = window.matchMedia('(orientation: landscape) and (max-height: 560px), (min-width: 1000px) and (max-height: 1000px)').matches;
      var bar = $('graph-bar').getBoundingClientRect();
      var side = $('graph-side').getBoundingClientRect();
      // Upright, the picture keeps the whole width, and only the hint is kept in sight below it:
      // the description and the controls under the hint scroll with the window.
      var hint = $('graph-side').querySelector('.hint');
      var hintH = hint ? hint.getBoundingClientRect().height : 0;
      var availW = window.innerWidth - 16 - (beside ? Math.max(bar.width, side.width) + 8 : 0);
      var availH = window.innerHeight - 16 - (beside ? 0 : bar.height + hintH + 8);
      var fill = Math.max(0.05, Math.min(availW / this.width, availH / this.height));
      var whole = Math.floor(fill * dpr + 1e-9);
      var scale = whole >= 1 && (dpr < 1.5 || whole / dpr >= 0.9 * fill) ? whole / dpr : fill;
      canvas.dataset.scale = String(scale * dpr);
      canvas.dataset.room = JSON.stringify([availW, availH]);
      canvas.style.width = (this.width * scale) + 'px';
      canvas.style.height = (this.height * scale) + 'px';
    },
    wait: function () {
      var self = this;
      if (this.waiting) this.end('interrupt');
      return new Promise(function (resolve) { self.waiting = resolve; });
    },
    end: function (how) {
      var resolve = this.waiting;
      this.waiting = null;
      if (resolve) resolve(how);
      return !!resolve;
    },
    hide: function () {
      $('graph').hidden = true;
      this.detach();
    },
    close: function () {
      this.end('close');
      this.hide();
      D.phone.focusInput(true);
    },
    // Removes the window of a run that was left, with nobody told.
    drop: function () {
      this.end('interrupt');
      this.hide();
    },
    init: function () {
      var self = this;
      window.addEventListener('keydown', function (ev) {
        if ($('graph').hidden) return;
        if (MODIFIERS.indexOf(ev.key) >= 0) return;
        if (controlKey(ev)) {
          // The dialog keeps the focus while it is open (Close or any other key leaves it).
          if (ev.key === 'Tab') {
            var list = focusables();
            var at = list.indexOf(document.activeElement);
            var next = list[(at + (ev.shiftKey ? -1 : 1) + list.length) % list.length];
            if (next) {
              ev.preventDefault();
              next.focus();
            }
          }
          return;
        }
        if (!self.waiting) return;
        ev.preventDefault();
        ev.stopPropagation();
        self.end(ev.ctrlKey && (ev.key === 'c' || ev.key === 'C') ? 'interrupt' : 'key');
      }, true);
      window.addEventListener('resize', function () { self.fit(); });
      // A tap on the picture is the key of a phone without a keyboard.
      $('graph-canvas').addEventListener('click', function () { self.end('key'); });
      $('graph-close').addEventListener('click', function () {
        if (self.waiting) self.end('close');
        else self.close();
      });
    }
  };

  D.graph = graph;
})();
