// The graph in words, for those who cannot see it: what a sighted user reads off the picture,
// from the numbers tabgraph drew it with (host.graphData, web/host_library.js names the fields),
// with the table's own texts. Ukrainian, Russian and English; plurals through Intl.PluralRules.
//   dosnumGraphDescription.describe(data, lang)   the text
//   dosnumGraphDescription.sampleText(sample)     "x = 0.500, y = 0.959", as the table printed it
(function (global) {
  'use strict';

  // The most places named in one list; the rest are counted.
  var LISTED = 5;

  var TEXTS = {
    uk: {
      graph: 'Графік y = {0} на проміжку [{1}, {2}] з кроком {3}; таблиця від x = {4} до x = {5}.',
      samples: { one: 'На графіку {0} точка таблиці, кружечком на кривій.',
                 few: 'На графіку {0} точки таблиці, кружечками на кривій.',
                 many: 'На графіку {0} точок таблиці, кружечками на кривій.',
                 other: 'На графіку {0} точки таблиці, кружечками на кривій.' },
      thinned: 'Тут описано одну точку з кожних {0}.',
      scale: 'Масштаб задає найбільше |y| = {0}: y = {0} біля верхнього краю, y = -{0} біля нижнього.',
      flat: 'Усі y дорівнюють 0: крива лежить на осі x.',
      highest: 'Найвище: y = {0} при {1}.',
      lowest: 'Найнижче: y = {0} при {1}.',
      noCrossing: 'Крива не перетинає вісь x (y = 0).',
      crossings: { one: 'Крива перетинає вісь x {0} раз: {1}.',
                   few: 'Крива перетинає вісь x {0} рази: {1}.',
                   many: 'Крива перетинає вісь x {0} разів: {1}.',
                   other: 'Крива перетинає вісь x {0} разу: {1}.' },
      between: 'між x = {0} і x = {1}',
      at: 'у x = {0}',
      more: 'ще {0}',
      run: 'x від {0} до {1}',
      curveMore: { one: 'Між точками таблиці крива перетинає вісь x ще {0} раз.',
                   few: 'Між точками таблиці крива перетинає вісь x ще {0} рази.',
                   many: 'Між точками таблиці крива перетинає вісь x ще {0} разів.',
                   other: 'Між точками таблиці крива перетинає вісь x ще {0} разу.' },
    },
    ru: {
      graph: 'График y = {0} на промежутке [{1}, {2}] с шагом {3}; таблица от x = {4} до x = {5}.',
      samples: { one: 'На графике {0} точка таблицы, кружком на кривой.',
                 few: 'На графике {0} точки таблицы, кружками на кривой.',
                 many: 'На графике {0} точек таблицы, кружками на кривой.',
                 other: 'На графике {0} точки таблицы, кружками на кривой.' },
      thinned: 'Здесь описана одна точка из каждых {0}.',
      scale: 'Масштаб задаёт наибольшее |y| = {0}: y = {0} у верхнего края, y = -{0} у нижнего.',
      flat: 'Все y равны 0: кривая лежит на оси x.',
      highest: 'Выше всего: y = {0} при {1}.',
      lowest: 'Ниже всего: y = {0} при {1}.',
      noCrossing: 'Кривая не пересекает ось x (y = 0).',
      crossings: { one: 'Кривая пересекает ось x {0} раз: {1}.',
                   few: 'Кривая пересекает ось x {0} раза: {1}.',
                   many: 'Кривая пересекает ось x {0} раз: {1}.',
                   other: 'Кривая пересекает ось x {0} раза: {1}.' },
      between: 'между x = {0} и x = {1}',
      at: 'в x = {0}',
      more: 'ещё {0}',
      run: 'x от {0} до {1}',
      curveMore: { one: 'Между точками таблицы кривая пересекает ось x ещё {0} раз.',
                   few: 'Между точками таблицы кривая пересекает ось x ещё {0} раза.',
                   many: 'Между точками таблицы кривая пересекает ось x ещё {0} раз.',
                   other: 'Между точками таблицы кривая пересекает ось x ещё {0} раза.' },
    },
    en: {
      graph: 'Graph of y = {0} on the interval [{1}, {2}] with step {3}; the table runs from x = {4} to x = {5}.',
      samples: { one: 'The graph shows {0} sample of the table, a circle on the curve.',
                 other: 'The graph shows {0} samples of the table, circles on the curve.' },
      thinned: 'One sample in every {0} is described here.',
      scale: 'The scale is set by the largest |y|, {0}: y = {0} is at the top edge, y = -{0} at the bottom.',
      flat: 'Every y is 0: the curve lies on the x axis.',
      highest: 'Highest: y = {0} at {1}.',
      lowest: 'Lowest: y = {0} at {1}.',
      noCrossing: 'The curve does not cross the x axis (y = 0).',
      crossings: { one: 'The curve crosses the x axis {0} time: {1}.',
                   other: 'The curve crosses the x axis {0} times: {1}.' },
      between: 'between x = {0} and x = {1}',
      at: 'at x = {0}',
      more: '{0} more',
      run: 'x from {0} to {1}',
      curveMore: { one: 'Between the table\'s samples the curve crosses the x axis {0} more time.',
                   other: 'Between the table\'s samples the curve crosses the x axis {0} more times.' },
    },
  };

  function language(lang) { return TEXTS[lang] ? lang : 'en'; }

  function fill(text, args) {
    return text.replace(/\{(\d)\}/g, function (m, k) { return String(args[+k]); });
  }

  function plural(lang, forms, n, args) {
    var rule = new Intl.PluralRules(lang).select(n);
    return fill(forms[rule] || forms.other, args);
  }

  // A count as the language writes it (199 803, 199,803).
  function count(lang, n) { return new Intl.NumberFormat(lang).format(n); }

  // The float to as few digits as give it back (0.1, not 0.100000001).
  function shortest(v) {
    var f = Math.fround(v);
    for (var p = 1; p < 9; ++p) {
      var t = Number(f.toPrecision(p));
      if (Math.fround(t) === f) return String(t);
    }
    return String(f);
  }

  // "x = a, x from b to c and 3 more", joined as the language joins a list: runs of neighbouring
  // samples are told by their ends.
  function places(lang, runs) {
    var items = runs.slice(0, LISTED).map(function (r) {
      return r.from === r.to ? 'x = ' + r.from : fill(TEXTS[lang].run, [r.from, r.to]);
    });
    if (runs.length > LISTED) items.push(fill(TEXTS[lang].more, [count(lang, runs.length - LISTED)]));
    return join(lang, items);
  }

  function join(lang, items) {
    if (typeof Intl.ListFormat === 'function') return new Intl.ListFormat(lang, { type: 'conjunction' }).format(items);
    return items.join(', ');
  }

  // The samples whose y the table prints as the extreme one prints it, which a sighted user sees
  // at one height, as runs of neighbours: [{from, to}] of their x texts.
  function extreme(samples, better) {
    var best = samples[0];
    for (var k = 1; k < samples.length; ++k) if (better(samples[k].y, best.y)) best = samples[k];
    var runs = [];
    for (var j = 0; j < samples.length; ++j) {
      if (samples[j].yText !== best.yText) continue;
      if (j > 0 && samples[j - 1].yText === best.yText) runs[runs.length - 1].to = samples[j].xText;
      else runs.push({ from: samples[j].xText, to: samples[j].xText });
    }
    return { yText: best.yText, runs: runs };
  }

  // Where the samples cross zero: a sample at exactly 0, or two neighbours of opposite signs.
  function crossings(samples) {
    var found = [];
    for (var k = 0; k < samples.length; ++k) {
      var s = samples[k];
      if (s.y === 0) {
        found.push({ at: s.xText });
      } else if (k > 0 && samples[k - 1].y !== 0 && (samples[k - 1].y < 0) !== (s.y < 0)) {
        found.push({ from: samples[k - 1].xText, to: s.xText });
      }
    }
    return found;
  }

  // Sign changes of the curve as drawn, column by column (a column at 0 is one).
  function curveCrossings(curve) {
    var n = 0, last = 0;
    for (var k = 0; k < curve.length; ++k) {
      var sign = curve[k].y > 0 ? 1 : curve[k].y < 0 ? -1 : 0;
      if (sign === 0) { if (last !== 0) ++n; last = 0; continue; }
      if (last !== 0 && sign !== last) ++n;
      last = sign;
    }
    return n;
  }

  function describe(data, lang) {
    lang = language(lang);
    var T = TEXTS[lang];
    var samples = data.samples || [];
    var out = [];
    if (samples.length === 0) return '';
    var first = samples[0], last = samples[samples.length - 1];
    out.push(fill(T.graph, [data.function, first.xText, data.bText, shortest(data.h), first.xText, last.xText]));
    var all = data.count || samples.length;
    out.push(plural(lang, T.samples, all, [count(lang, all)]));
    if (data.stride > 1) out.push(fill(T.thinned, [count(lang, data.stride)]));
    if (data.max === 0) {
      out.push(T.flat);
      return out.join(' ');
    }
    out.push(fill(T.scale, [data.maxText]));
    var high = extreme(samples, function (a, b) { return a > b; });
    var low = extreme(samples, function (a, b) { return a < b; });
    out.push(fill(T.highest, [high.yText, places(lang, high.runs)]));
    if (low.yText !== high.yText) out.push(fill(T.lowest, [low.yText, places(lang, low.runs)]));
    var found = crossings(samples);
    if (found.length === 0) {
      out.push(T.noCrossing);
    } else {
      var items = found.slice(0, LISTED).map(function (c) {
        return c.at !== undefined ? fill(T.at, [c.at]) : fill(T.between, [c.from, c.to]);
      });
      if (found.length > LISTED) items.push(fill(T.more, [count(lang, found.length - LISTED)]));
      out.push(plural(lang, T.crossings, found.length, [count(lang, found.length), join(lang, items)]));
    }
    // The curve is drawn between the samples too: crossings there that the samples do not show.
    var hidden = curveCrossings(data.curve || []) - found.length;
    if (data.stride === 1 && hidden > 0) out.push(plural(lang, T.curveMore, hidden, [count(lang, hidden)]));
    return out.join(' ');
  }

  function sampleText(sample) { return 'x = ' + sample.xText + ', y = ' + sample.yText; }

  global.dosnumGraphDescription = { describe: describe, sampleText: sampleText, shortest: shortest };
})(window);
