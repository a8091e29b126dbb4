// The graph for those who cannot see it, inside the graph's window: its description (announced
// when the graph opens; the canvas's aria-describedby may name it), a button that plays the
// curve as sound (graph_sound.js), and a slider whose keys step through the table's samples,
// each announced as "x = 0.500, y = 0.959". Needs graph_description.js and graph_sound.js first;
// its look is in style.css (.graph-access).
//   dosnumGraphAccess.describe(data, lang)          the text (graph_description.js)
//   dosnumGraphAccess.attach(container, data, lang)  {detach()}: fills the container
// The slider is an <input type="range"> with role="slider" set as well, so that the window's key
// handling can tell it by that attribute: its arrows, Home, End, PageUp and PageDown step; Tab,
// Enter and Space on the controls are theirs. No key is stopped from reaching the page.
(function (global) {
  'use strict';

  var DESCRIPTION_ID = 'graph-description';

  var TEXTS = {
    uk: {
      play: 'Прослухати криву',
      stop: 'Зупинити звук',
      soundHint: 'Висота звуку — y, ліворуч-праворуч — x; де y < 0, звук різкіший.',
      noSound: 'Звук недоступний у цьому браузері.',
      stepper: 'Точки таблиці',
      stepperHint: 'Стрілки — до сусідньої точки, Home і End — до першої й останньої.',
    },
    ru: {
      play: 'Прослушать кривую',
      stop: 'Остановить звук',
      soundHint: 'Высота звука — y, слева направо — x; где y < 0, звук резче.',
      noSound: 'Звук недоступен в этом браузере.',
      stepper: 'Точки таблицы',
      stepperHint: 'Стрелки — к соседней точке, Home и End — к первой и последней.',
    },
    en: {
      play: 'Play the curve as sound',
      stop: 'Stop the sound',
      soundHint: 'Pitch is y, left to right is x; where y < 0 the sound is harsher.',
      noSound: 'This browser cannot play sound.',
      stepper: 'Table samples',
      stepperHint: 'Arrows move to the next sample, Home and End to the first and the last.',
    },
  };

  function language(lang) { return TEXTS[lang] ? lang : 'en'; }

  function element(doc, tag, props, children) {
    var el = doc.createElement(tag);
    Object.keys(props || {}).forEach(function (k) {
      if (k === 'text') el.textContent = props[k];
      else if (k === 'className') el.className = props[k];
      else el.setAttribute(k, props[k]);
    });
    (children || []).forEach(function (c) { el.appendChild(c); });
    return el;
  }

  function describe(data, lang) { return global.dosnumGraphDescription.describe(data, lang); }

  function attach(container, data, lang) {
    lang = language(lang);
    var T = TEXTS[lang];
    var doc = container.ownerDocument;
    var samples = data.samples || [];
    var sound = null;
    var listeners = [];
    var listen = function (el, type, fn) {
      el.addEventListener(type, fn);
      listeners.push([el, type, fn]);
    };

    // The description fills its live region a moment after it is on the page, so that it is
    // announced as the graph opens.
    var description = element(doc, 'p', { id: DESCRIPTION_ID, className: 'graph-access-description', 'aria-live': 'polite' });
    var text = describe(data, lang);
    var announce = global.setTimeout(function () { description.textContent = text; }, 100);

    var soundHintId = DESCRIPTION_ID + '-sound';
    var canPlay = !!(global.AudioContext || global.webkitAudioContext);
    var play = element(doc, 'button', { type: 'button', className: 'graph-access-play', 'aria-describedby': soundHintId,
                                        text: T.play });
    if (!canPlay) play.disabled = true;
    var soundHint = element(doc, 'p', { id: soundHintId, className: 'graph-access-hint', text: canPlay ? T.soundHint : T.noSound });
    var stopped = function () {
      sound = null;
      play.textContent = T.play;
    };
    listen(play, 'click', function () {
      if (sound) {
        sound.stop();
        return;
      }
      sound = global.dosnumGraphSound.play(data, stopped);
      if (sound) play.textContent = T.stop;
    });

    var sliderId = DESCRIPTION_ID + '-slider';
    var hintId = DESCRIPTION_ID + '-stepper-hint';
    var range = element(doc, 'input', {
      type: 'range', role: 'slider', id: sliderId, min: '0', max: String(Math.max(samples.length - 1, 0)), step: '1',
      value: '0', 'aria-describedby': hintId,
    });
    var shown = element(doc, 'span', { className: 'graph-access-value', 'aria-hidden': 'true' });
    var update = function () {
      var sample = samples[Number(range.value)];
      var said = sample ? global.dosnumGraphDescription.sampleText(sample) : '';
      range.setAttribute('aria-valuetext', said);
      shown.textContent = said;
    };
    if (samples.length === 0) range.disabled = true;
    update();
    listen(range, 'input', update);
    listen(range, 'change', update);

    var stepper = element(doc, 'div', { className: 'graph-access-stepper' }, [
      element(doc, 'label', { for: sliderId, text: T.stepper }),
      range,
      shown,
      element(doc, 'p', { id: hintId, className: 'graph-access-hint', text: T.stepperHint }),
    ]);
    var box = element(doc, 'div', { className: 'graph-access' }, [
      description,
      element(doc, 'div', { className: 'graph-access-row' }, [play, stepper]),
      soundHint,
    ]);
    container.appendChild(box);

    return {
      description: description,
      slider: range,
      playButton: play,
      detach: function () {
        global.clearTimeout(announce);
        if (sound) sound.stop();
        listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
        listeners = [];
        if (box.parentNode) box.parentNode.removeChild(box);
      },
    };
  }

  global.dosnumGraphAccess = { describe: describe, attach: attach, descriptionId: DESCRIPTION_ID };
})(window);
