// The terminal's side of a program's standard input: a cooked tty's line discipline
// (echo, Backspace, Enter, Ctrl-D, Ctrl-C, Ctrl-U) and the key mode of the key waits.
// Plain logic without the DOM, so that node can load it too.
(function (global) {
  'use strict';

  var encoder = new TextEncoder();
  var EOF = { eof: true };
  // A canonical line holds at most this many bytes, its newline included (Linux's n_tty).
  var LINE_MAX = 4096;

  function concat(parts, total) {
    var out = new Uint8Array(total);
    var at = 0;
    for (var i = 0; i < parts.length; i++) {
      out.set(parts[i], at);
      at += parts[i].length;
    }
    return out;
  }

  // echo(text): what the terminal shows of typed input (a string of terminal text).
  function LineDiscipline(echo) {
    this.echo = echo;
    this.keyMode = false;
    this.line = [];          // {bytes, width} per character typed on the current line
    this.lineBytes = 0;
    this.queue = [];         // Uint8Array chunks ready to read, or EOF
    this.interrupted = false;
    this.pendingRead = null;
    this.pendingWait = null;
    this.interruptListeners = [];
  }

  LineDiscipline.prototype.echoing = function () {
    return !this.keyMode;
  };

  LineDiscipline.prototype.onInterrupt = function (fn) {
    this.interruptListeners.push(fn);
  };

  LineDiscipline.prototype.setKeyMode = function (on) {
    on = !!on;
    if (on && !this.keyMode && this.line.length) {
      // Leaving canonical mode makes what was typed of a line readable as it is.
      this.pushBytes(this.takeLine(''));
    }
    this.keyMode = on;
  };

  // The line typed so far and not yet read, as text.
  LineDiscipline.prototype.lineText = function () {
    var parts = this.line.map(function (c) { return c.bytes; });
    return new TextDecoder().decode(concat(parts, this.lineBytes));
  };

  LineDiscipline.prototype.takeLine = function (end) {
    var parts = this.line.map(function (c) { return c.bytes; });
    var endBytes = encoder.encode(end);
    parts.push(endBytes);
    var out = concat(parts, this.lineBytes + endBytes.length);
    this.line = [];
    this.lineBytes = 0;
    return out;
  };

  LineDiscipline.prototype.push = function (item) {
    this.queue.push(item);
    this.deliver();
  };

  LineDiscipline.prototype.pushBytes = function (bytes) {
    if (bytes.length) this.push(bytes);
  };

  LineDiscipline.prototype.deliver = function () {
    if (!this.queue.length) return;
    if (this.pendingWait) {
      var w = this.pendingWait;
      this.pendingWait = null;
      if (w.timer) clearTimeout(w.timer);
      w.resolve('ready');
    }
    if (this.pendingRead) {
      var r = this.pendingRead;
      this.pendingRead = null;
      r.resolve(this.take(r.max));
    }
  };

  // At most max bytes of the queue's first chunk: a read never joins two lines.
  LineDiscipline.prototype.take = function (max) {
    var head = this.queue[0];
    if (head === EOF) {
      this.queue.shift();
      return new Uint8Array(0);
    }
    if (head.length <= max) {
      this.queue.shift();
      return head;
    }
    this.queue[0] = head.subarray(max);
    return head.slice(0, max);
  };

  LineDiscipline.prototype.read = function (max) {
    var self = this;
    if (!(max >= 1)) max = 1;
    if (this.interrupted) {
      this.interrupted = false;
      return Promise.resolve(null);
    }
    if (this.queue.length) return Promise.resolve(this.take(max));
    return new Promise(function (resolve) {
      self.pendingRead = { max: max, resolve: resolve };
    });
  };

  LineDiscipline.prototype.waitInput = function (timeoutMs) {
    var self = this;
    if (this.interrupted) return Promise.resolve('interrupt');
    if (this.queue.length) return Promise.resolve('ready');
    return new Promise(function (resolve) {
      var w = { resolve: resolve, timer: null };
      if (timeoutMs >= 0) {
        w.timer = setTimeout(function () {
          if (self.pendingWait === w) self.pendingWait = null;
          resolve('timeout');
        }, timeoutMs);
      }
      self.pendingWait = w;
    });
  };

  // Ctrl-C: what was typed and not read is dropped, as SIGINT flushes a tty's input.
  LineDiscipline.prototype.interrupt = function () {
    this.queue = [];
    this.line = [];
    this.lineBytes = 0;
    var handled = false;
    if (this.pendingWait) {
      var w = this.pendingWait;
      this.pendingWait = null;
      if (w.timer) clearTimeout(w.timer);
      w.resolve('interrupt');
      handled = true;
    }
    if (this.pendingRead) {
      var r = this.pendingRead;
      this.pendingRead = null;
      r.resolve(null);
      handled = true;
    }
    this.interruptListeners.forEach(function (fn) { if (fn()) handled = true; });
    // Nobody waits now: the program's next read or wait learns of it.
    this.interrupted = !handled;
  };

  // data: what the terminal sends (keys, a paste); reply: true for the terminal's own answers
  // to queries, which go to the program unechoed and unedited.
  LineDiscipline.prototype.input = function (data, reply) {
    if (reply) {
      this.pushBytes(encoder.encode(data));
      return;
    }
    if (this.keyMode) {
      var parts = [];
      var total = 0;
      for (var ch of data) {
        if (ch === '\x03') {
          this.interrupt();
          return;
        }
        var b = encoder.encode(ch === '\r' ? '\n' : ch);
        parts.push(b);
        total += b.length;
      }
      if (total) this.pushBytes(concat(parts, total));
      return;
    }
    var shown = '';
    for (var c of data) {
      var code = c.codePointAt(0);
      if (c === '\x03') {
        if (shown) this.echo(shown);
        this.echo('^C');
        this.interrupt();
        return;
      } else if (c === '\r' || c === '\n') {
        shown += '\r\n';
        this.pushBytes(this.takeLine('\n'));
      } else if (c === '\x04') {
        if (this.line.length) this.pushBytes(this.takeLine(''));
        else this.push(EOF);
      } else if (c === '\x7f' || c === '\b') {
        var last = this.line.pop();
        if (last) {
          this.lineBytes -= last.bytes.length;
          shown += '\b \b'.repeat(last.width);
        }
      } else if (c === '\x15') {
        while (this.line.length) shown += '\b \b'.repeat(this.line.pop().width);
        this.lineBytes = 0;
      } else if (c === '\x1a' || c === '\x1c') {
        // No job control and no core dump in a tab: Ctrl-Z and Ctrl-\ do nothing.
      } else {
        var bytes = encoder.encode(c);
        // A full line takes only its end, as a Linux tty's does.
        if (this.lineBytes + bytes.length > LINE_MAX - 1) continue;
        var control = code < 0x20 && c !== '\t';
        this.line.push({ bytes: bytes, width: control ? 2 : 1 });
        this.lineBytes += bytes.length;
        shown += control ? '^' + String.fromCharCode(code + 64) : c;
      }
    }
    if (shown) this.echo(shown);
  };

  var api = { LineDiscipline: LineDiscipline, LINE_MAX: LINE_MAX };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else global.DosnumTty = api;
})(this);
