// The graph as sound, with Web Audio alone: the curve as drawn, column by column from the left
// edge, its y the pitch (two octaves, the lowest at -max, the highest at +max), its column the
// stereo position (left edge full left, right edge full right), and a square wave instead of a
// sine where y < 0. The schedule is apart from the playback, so that a test can render it
// through an OfflineAudioContext.
//   dosnumGraphSound.schedule(data, seconds)      [{time, length, frequency, pan, negative, ...}]
//   dosnumGraphSound.render(context, steps, destination, when)   the nodes, started
//   dosnumGraphSound.play(data, onEnd)             {stop()}: a context of its own, played now
(function (global) {
  'use strict';

  var LOW_HZ = 220;       // y = -max
  var OCTAVES = 2;        // to y = +max: 880 Hz
  var SECONDS = 4;        // the whole curve
  var LEVEL = 0.3;        // the sine's gain
  var SQUARE_LEVEL = 0.12;  // the square's, which sounds louder at the same gain
  var FADE = 0.01;        // seconds of fade at each end and between the two timbres

  // The steps of the sound: one per column of the curve (data.curve), or per sample where there
  // is no curve; y beyond max (between samples) held at the edge, as the picture's edge holds it.
  function schedule(data, seconds) {
    var points = data.curve && data.curve.length ? data.curve : (data.samples || []);
    var total = seconds || SECONDS;
    var width = data.width || points.length;
    var max = data.max;
    var length = total / Math.max(points.length, 1);
    return points.map(function (p, k) {
      var level = max > 0 ? Math.max(-1, Math.min(1, p.y / max)) : 0;
      var column = data.curve && data.curve.length ? k : points.length > 1 ? k * (width - 1) / (points.length - 1) : 0;
      return {
        time: k * length,
        length: length,
        frequency: LOW_HZ * Math.pow(2, OCTAVES * (level + 1) / 2),
        pan: width > 1 ? Math.max(-1, Math.min(1, 2 * column / (width - 1) - 1)) : 0,
        negative: p.y < 0,
        x: p.x,
        y: p.y,
      };
    });
  }

  // Two oscillators, a sine and a square, follow the frequency; their gains switch between
  // them at the sign of y; one panner follows the column. Started at when; stop() ends them.
  function render(context, steps, destination, when) {
    var t0 = when === undefined ? context.currentTime : when;
    var end = steps.length ? t0 + steps[steps.length - 1].time + steps[steps.length - 1].length : t0;
    var panner = context.createStereoPanner();
    panner.connect(destination || context.destination);
    var voices = ['sine', 'square'].map(function (type) {
      var osc = context.createOscillator();
      osc.type = type;
      var gain = context.createGain();
      gain.gain.setValueAtTime(0, t0);
      osc.connect(gain);
      gain.connect(panner);
      return { osc: osc, gain: gain, level: type === 'sine' ? LEVEL : SQUARE_LEVEL, on: false };
    });
    steps.forEach(function (s, k) {
      var t = t0 + s.time;
      voices.forEach(function (v) { v.osc.frequency.setValueAtTime(s.frequency, t); });
      panner.pan.setValueAtTime(s.pan, t);
      voices.forEach(function (v, n) {
        var on = (n === 1) === s.negative;
        if (k > 0 && on === v.on) return;
        v.gain.gain.setValueAtTime(v.on ? v.level : 0, t);
        v.gain.gain.linearRampToValueAtTime(on ? v.level : 0, t + FADE);
        v.on = on;
      });
    });
    voices.forEach(function (v) {
      v.gain.gain.setValueAtTime(v.on ? v.level : 0, Math.max(t0, end - FADE));
      v.gain.gain.linearRampToValueAtTime(0, end);
      v.osc.start(t0);
      v.osc.stop(end + FADE);
    });
    return {
      end: end,
      oscillators: voices.map(function (v) { return v.osc; }),
      stop: function () {
        voices.forEach(function (v) {
          try { v.osc.stop(); } catch (e) { /* not started or already stopped */ }
        });
        panner.disconnect();
      },
    };
  }

  // Plays the curve now in a context of its own; onEnd when it ends or is stopped.
  function play(data, onEnd) {
    var Context = global.AudioContext || global.webkitAudioContext;
    if (!Context) return null;
    var context = new Context();
    var ended = false;
    var finish = function () {
      if (ended) return;
      ended = true;
      context.close().catch(function () {});
      if (onEnd) onEnd();
    };
    var nodes = render(context, schedule(data), context.destination, context.currentTime + 0.05);
    nodes.oscillators[0].onended = finish;
    if (context.resume) context.resume().catch(function () {});
    return { stop: function () { nodes.stop(); finish(); } };
  }

  global.dosnumGraphSound = { schedule: schedule, render: render, play: play, SECONDS: SECONDS };
})(window);
