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
    // Its texts are strings.js's, and its elements' texts are set with the page's.
    var strings = new window.DosnumStrings.Strings(navigator.languages || [navigator.language || 'en']);
    var t = strings.t.bind(strings);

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
