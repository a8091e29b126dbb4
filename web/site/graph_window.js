// The graph's window: tabgraph's picture over the page, and the wait for a key, a tap or Close.
(function () {
  'use strict';
  var D = window.Dosnum = window.Dosnum || {};
  function $(id) { return document.getElementById(id); }

  var graph = {
    width: 0,
    height: 0,
    waiting: null,
    open: function (title, width, height) {
      $('graph-title').textContent = title || D.t('graph');
      $('graph').hidden = false;
      this.width = width;
      this.height = height;
      var canvas = $('graph-canvas');
      canvas.width = Math.max(1, width | 0);
      canvas.height = Math.max(1, height | 0);
      this.fit();
      return true;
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
      this.fit();
      $('graph-close').focus({ preventScroll: true });
    },
    // The largest whole number of device pixels per picture pixel that fits the viewport.
    fit: function () {
      if ($('graph').hidden || !this.width || !this.height) return;
      var canvas = $('graph-canvas');
      var dpr = window.devicePixelRatio || 1;
      var bar = $('graph-bar').getBoundingClientRect().height || 40;
      var availW = (window.innerWidth - 24) * dpr;
      var availH = (window.innerHeight - bar - 40) * dpr;
      var scale = Math.max(1, Math.floor(Math.min(availW / this.width, availH / this.height)));
      canvas.dataset.scale = String(scale);
      canvas.style.width = (this.width * scale / dpr) + 'px';
      canvas.style.height = (this.height * scale / dpr) + 'px';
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
    close: function () {
      this.end('close');
      $('graph').hidden = true;
      D.term.focus();
    },
    // Removes the window of a run that was left, with nobody told.
    drop: function () {
      this.end('interrupt');
      $('graph').hidden = true;
    },
    init: function () {
      var self = this;
      window.addEventListener('keydown', function (ev) {
        if (!self.waiting) return;
        if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].indexOf(ev.key) >= 0) return;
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
