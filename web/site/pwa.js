// The page as an installed app: the service worker (sw.js) registered once the page has shown
// what it was opened for, the notice of a new version, persistent storage asked for, and all
// the files saved as one zip and restored from one (backup.js). Run once page.js has; its texts
// join the page's table, and its own elements of the page get theirs here.
(function () {
  'use strict';

  // After the page's own scripts: they have run when its parts are there, or else by
  // DOMContentLoaded (this script may also be loaded async).
  if (!window.dosnumPage) {
    document.addEventListener('DOMContentLoaded', app);
    return;
  }
  app();

  function app() {
    var TEXTS = {
      en: {
        backupSave: 'Download all files (zip)',
        backupLoad: 'Restore files from a zip',
        backupSaved: '{0} files saved in {1}.',
        backupNone: 'There are no files to save.',
        backupConfirm: 'Restore {0} files from {1}?\n\nReplaced: {2}\nNew: {3}\n\nThe other files are kept.',
        backupRestored: '{0} files restored from {1}.',
        backupRefused: 'Not restored: {0}.',
        backupNothing: '{0} holds no file that can be restored.',
        backupCancelled: 'Nothing was restored.',
        backupNotZip: '{0} is not a zip file that can be read.',
        backupTooLarge: '{0} is too large to be read here.',
        whyFolder: 'in a folder',
        whySize: 'over 1 MiB',
        whyName: 'an unusable name',
        whyMethod: 'compressed in a way this browser cannot read',
        whyDamaged: 'damaged',
        none: 'none',
        persistYes: 'The browser keeps these files until you delete them.',
        persistNo: 'The browser may delete these files when it runs short of space, or after some days without a visit (Safari: seven): keep a copy with “Download all files”.',
        httpOnly: 'Using this page offline and installing it as an app need https; served over plain http it needs the network on every visit.',
        updateReady: 'A new version of this page is ready.',
        updateReload: 'Reload',
        updateLater: 'Not now',
        updateAfterRun: 'The new version loads when {0} ends.',
        updateTaken: 'A new version of this page was loaded in another tab: reload to use it.'
      },
      uk: {
        backupSave: 'Завантажити всі файли (zip)',
        backupLoad: 'Відновити файли з zip',
        backupSaved: 'Файлів збережено в {1}: {0}.',
        backupNone: 'Немає файлів, які можна зберегти.',
        backupConfirm: 'Відновити файли з {1} ({0})?\n\nБуде замінено: {2}\nНові: {3}\n\nІнші файли залишаться.',
        backupRestored: 'Файлів відновлено з {1}: {0}.',
        backupRefused: 'Не відновлено: {0}.',
        backupNothing: 'У {0} немає файлів, які можна відновити.',
        backupCancelled: 'Нічого не відновлено.',
        backupNotZip: '{0} не є zip-файлом, який можна прочитати.',
        backupTooLarge: '{0} завеликий, щоб прочитати його тут.',
        whyFolder: 'у теці',
        whySize: 'більший за 1 МіБ',
        whyName: 'непридатна назва',
        whyMethod: 'стиснений у спосіб, якого цей браузер не читає',
        whyDamaged: 'пошкоджений',
        none: 'немає',
        persistYes: 'Браузер зберігатиме ці файли, доки ви їх не видалите.',
        persistNo: 'Браузер може видалити ці файли, коли бракує місця, або після кількох днів без відвідин (Safari: семи): збережіть копію кнопкою «Завантажити всі файли».',
        httpOnly: 'Працювати з цією сторінкою без мережі й установити її як застосунок можна лише через https; через звичайний http їй потрібна мережа при кожному відвідуванні.',
        updateReady: 'Нова версія цієї сторінки готова.',
        updateReload: 'Перезавантажити',
        updateLater: 'Не зараз',
        updateAfterRun: 'Нова версія завантажиться, коли {0} завершиться.',
        updateTaken: 'Нову версію цієї сторінки завантажено в іншій вкладці: перезавантажте, щоб нею користуватися.'
      },
      ru: {
        backupSave: 'Скачать все файлы (zip)',
        backupLoad: 'Восстановить файлы из zip',
        backupSaved: 'Файлов сохранено в {1}: {0}.',
        backupNone: 'Нет файлов, которые можно сохранить.',
        backupConfirm: 'Восстановить файлы из {1} ({0})?\n\nБудут заменены: {2}\nНовые: {3}\n\nОстальные файлы останутся.',
        backupRestored: 'Файлов восстановлено из {1}: {0}.',
        backupRefused: 'Не восстановлены: {0}.',
        backupNothing: 'В {0} нет файлов, которые можно восстановить.',
        backupCancelled: 'Ничего не восстановлено.',
        backupNotZip: '{0} не zip-файл, который можно прочитать.',
        backupTooLarge: '{0} слишком велик, чтобы прочитать его здесь.',
        whyFolder: 'в папке',
        whySize: 'больше 1 МиБ',
        whyName: 'непригодное имя',
        whyMethod: 'сжат способом, который этот браузер не читает',
        whyDamaged: 'повреждён',
        none: 'нет',
        persistYes: 'Браузер будет хранить эти файлы, пока вы их не удалите.',
        persistNo: 'Браузер может удалить эти файлы, когда не хватает места, или после нескольких дней без посещений (Safari: семи): сохраните копию кнопкой «Скачать все файлы».',
        httpOnly: 'Работать с этой страницей без сети и установить её как приложение можно только через https; через обычный http ей нужна сеть при каждом посещении.',
        updateReady: 'Новая версия этой страницы готова.',
        updateReload: 'Перезагрузить',
        updateLater: 'Не сейчас',
        updateAfterRun: 'Новая версия загрузится, когда {0} завершится.',
        updateTaken: 'Новая версия этой страницы загружена в другой вкладке: перезагрузите, чтобы ею пользоваться.'
      }
    };
    Object.keys(TEXTS).forEach(function (lang) {
      var table = window.DosnumStrings.TEXTS[lang];
      Object.keys(TEXTS[lang]).forEach(function (key) { table[key] = TEXTS[lang][key]; });
    });
    var strings = new window.DosnumStrings.Strings(navigator.languages || [navigator.language || 'en']);
    var t = strings.t.bind(strings);
    document.querySelectorAll('[data-text]').forEach(function (el) {
      if (TEXTS.en[el.dataset.text]) el.textContent = t(el.dataset.text);
    });

    function $(id) { return document.getElementById(id); }
    function page() { return window.dosnumPage; }
    // The program that runs now, if any: its name.
    function running() {
      var s = page() && page().session();
      return s && !s.ended && !s.dead ? s.name : null;
    }

    // ---- all files as one zip -------------------------------------------------------------

    function fileMessage(text) { $('file-message').textContent = text; }

    function saveAll() {
      var store = page().store;
      store.all().then(function (files) {
        if (!files.size) {
          fileMessage(t('backupNone'));
          return;
        }
        return window.DosnumZip.write(files).then(function (zip) {
          var name = 'dosnum-files-' + new Date().toISOString().slice(0, 10) + '.zip';
          var url = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
          var a = document.createElement('a');
          a.href = url;
          a.download = name;
          document.body.appendChild(a);
          a.click();
          a.remove();
          setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
          fileMessage(t('backupSaved', files.size, name));
        });
      });
    }

    var WHY = { folder: 'whyFolder', size: 'whySize', name: 'whyName', method: 'whyMethod', damaged: 'whyDamaged' };

    function restore(file) {
      if (!file) return;
      var store = page().store;
      var refusedText = '';
      file.arrayBuffer().then(function (buffer) {
        return window.DosnumZip.read(new Uint8Array(buffer));
      }).then(function (got) {
        refusedText = got.refused.length ? ' ' + t('backupRefused', got.refused.map(function (r) {
          return r.name + ' (' + t(WHY[r.why]) + ')';
        }).join(', ')) : '';
        if (!got.files.size) {
          fileMessage(t('backupNothing', file.name) + refusedText);
          return;
        }
        return store.all().then(function (have) {
          var names = Array.from(got.files.keys());
          var replaced = names.filter(function (n) { return have.has(n); });
          var added = names.filter(function (n) { return !have.has(n); });
          var question = t('backupConfirm', names.length, file.name,
                           replaced.join(', ') || t('none'), added.join(', ') || t('none'));
          if (!window.confirm(question)) {
            fileMessage(t('backupCancelled'));
            return;
          }
          return names.reduce(function (p, name) {
            return p.then(function () { return store.put(name, got.files.get(name)); });
          }, Promise.resolve()).then(function () {
            fileMessage(t('backupRestored', names.length, file.name) + refusedText);
          });
        });
      }).catch(function (err) {
        var what = err && err.message === 'tooLarge' ? 'backupTooLarge' : 'backupNotZip';
        fileMessage(t(what, file.name));
      });
    }

    // ---- persistent storage ---------------------------------------------------------------

    function showPersisted(yes) {
      $('persist-note').textContent = t(yes ? 'persistYes' : 'persistNo');
    }

    function askPersistence() {
      var storage = navigator.storage;
      if (!storage || typeof storage.persisted !== 'function') {
        showPersisted(false);
        return;
      }
      storage.persisted().then(function (already) {
        if (already || typeof storage.persist !== 'function') return already;
        return storage.persist();
      }).then(function (yes) { showPersisted(!!yes); }, function () { showPersisted(false); });
    }

    // ---- the service worker and a new version ---------------------------------------------

    // Over https, and over http on this machine (localhost): never from disk.
    var workerAllowed = 'serviceWorker' in navigator && window.isSecureContext &&
      (location.protocol === 'https:' || location.protocol === 'http:');
    // Set when the page itself asked the new version to take over: it then reloads.
    var asked = false;
    // This page's files are an older version than the worker now serves.
    var stale = false;

    function notice(text, actions) {
      var box = $('app-notice');
      if (!box) {
        box = document.createElement('div');
        box.id = 'app-notice';
        box.setAttribute('role', 'status');
        document.body.appendChild(box);
      }
      box.textContent = '';
      var span = document.createElement('span');
      span.textContent = text;
      box.appendChild(span);
      (actions || []).forEach(function (a) {
        var b = document.createElement('button');
        b.type = 'button';
        b.className = 'small';
        b.textContent = a.label;
        b.dataset.action = a.name;
        b.addEventListener('click', a.run);
        box.appendChild(b);
      });
      box.hidden = false;
    }

    function hideNotice() {
      var box = $('app-notice');
      if (box) box.hidden = true;
    }

    // Runs then() once no program runs; a run in progress is never cut.
    function whenIdle(then) {
      var name = running();
      if (!name) {
        then();
        return;
      }
      notice(t('updateAfterRun', name));
      var timer = setInterval(function () {
        if (running()) return;
        clearInterval(timer);
        then();
      }, 250);
    }

    function offerUpdate(registration) {
      notice(t('updateReady'), [
        { name: 'reload', label: t('updateReload'), run: function () {
          whenIdle(function () {
            var waiting = registration.waiting;
            if (!waiting) { location.reload(); return; }
            asked = true;
            waiting.postMessage({ type: 'SKIP_WAITING' });
          });
        } },
        { name: 'later', label: t('updateLater'), run: hideNotice }
      ]);
    }

    function watch(registration) {
      // The first version takes no page that is open; a later one waits for the notice.
      function track(worker) {
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) offerUpdate(registration);
        });
      }
      // A version found waiting at the start (one downloaded on an earlier visit), or on its way.
      if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration);
      track(registration.installing);
      registration.addEventListener('updatefound', function () { track(registration.installing); });
    }

    function register() {
      if (!workerAllowed) return;
      var hadController = !!navigator.serviceWorker.controller;
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        if (!hadController) { hadController = true; return; }
        if (asked) {
          location.reload();
          return;
        }
        // Another tab let the new version take over: this page's files are the old ones, so a
        // program not loaded yet must not come from the new version.
        stale = true;
        notice(t('updateTaken'), [{ name: 'reload', label: t('updateReload'), run: function () {
          whenIdle(function () { location.reload(); });
        } }]);
      });
      navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(watch, function () {
        // No worker (a browser that refuses it here): the page works as it is.
      });
    }

    // In a stale page a program is opened by loading the page again at its address, never by
    // loading its script into this page.
    function guardStaleStarts() {
      var list = $('program-list');
      if (!list) return;
      list.addEventListener('click', function (ev) {
        if (!stale) return;
        var link = ev.target.closest && ev.target.closest('a.program');
        if (!link) return;
        ev.stopPropagation();
        ev.preventDefault();
        var params = new URLSearchParams(location.search);
        params.set('program', link.id.replace(/^program-/, ''));
        location.assign('?' + params.toString());
      }, true);
    }

    // After the page has shown what it was opened for: the program's first question where the
    // address names one, else the end of loading. Neither the worker's downloads nor the storage
    // question then slow the first visit.
    function afterFirstPrompt(then) {
      var done = false;
      function once() {
        if (done) return;
        done = true;
        then();
      }
      var program = new URLSearchParams(location.search).get('program');
      if (program) {
        document.addEventListener('dosnum:prompt', once, { once: true });
        // A program that never asks (missing, failed) does not keep the worker away.
        setTimeout(once, 10000);
      } else if (document.readyState === 'complete') {
        setTimeout(once, 0);
      } else {
        window.addEventListener('load', function () { setTimeout(once, 0); }, { once: true });
      }
    }

    function init() {
      $('backup-save').addEventListener('click', saveAll);
      $('backup-load').addEventListener('change', function () {
        restore(this.files && this.files[0]);
        this.value = '';
      });
      guardStaleStarts();
      if (location.protocol === 'http:' && !window.isSecureContext) {
        $('app-note').textContent = t('httpOnly');
        $('app-note').hidden = false;
      }
      afterFirstPrompt(function () {
        askPersistence();
        register();
      });
    }

    init();
  }
})();
