// The programs' folder: one IndexedDB record per file, each write one transaction, so that a
// reload or a second tab sees the old file or the new one, never a mix. Where IndexedDB is
// unavailable, or refuses a write (full), the files are kept in memory instead.
(function (global) {
  'use strict';

  var DB_NAME = 'dosnum';
  var FILES = 'files';
  var META = 'meta';

  function FileStore() {
    this.db = null;
    this.memory = new Map();   // files kept only in this tab (no storage, or storage full)
    this.problem = null;       // null, 'none' or {full: name}
    this.listeners = [];
    this.channel = null;
  }

  FileStore.prototype.onChange = function (fn) {
    this.listeners.push(fn);
  };

  FileStore.prototype.changed = function (fromOtherTab) {
    this.listeners.forEach(function (fn) { fn(); });
    if (!fromOtherTab && this.channel) {
      try { this.channel.postMessage('changed'); } catch (e) { /* tab closing */ }
    }
  };

  FileStore.prototype.open = function () {
    var self = this;
    return new Promise(function (resolve) {
      var request;
      try {
        if (!global.indexedDB) throw new Error('no IndexedDB');
        request = global.indexedDB.open(DB_NAME, 1);
      } catch (e) {
        self.problem = 'none';
        resolve(false);
        return;
      }
      request.onupgradeneeded = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(FILES)) db.createObjectStore(FILES, { keyPath: 'name' });
        if (!db.objectStoreNames.contains(META)) db.createObjectStore(META);
      };
      request.onsuccess = function () {
        self.db = request.result;
        // A newer page in another tab upgrading the database: let it.
        self.db.onversionchange = function () { self.db.close(); };
        if (typeof BroadcastChannel === 'function') {
          try {
            self.channel = new BroadcastChannel('dosnum-files');
            self.channel.onmessage = function () { self.changed(true); };
          } catch (e) { self.channel = null; }
        }
        resolve(true);
      };
      request.onerror = function () {
        self.problem = 'none';
        resolve(false);
      };
    });
  };

  function done(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onerror = tx.onabort = function () { reject(tx.error || new Error('transaction aborted')); };
    });
  }

  // On the first visit, the example files, all in one transaction with the mark that they were
  // given, so that files the user later deletes or replaces stay so.
  FileStore.prototype.seed = function (examples) {
    var self = this;
    if (!this.db) {
      if (!this.seeded) {
        this.seeded = true;
        Object.keys(examples).forEach(function (name) {
          self.memory.set(name, examples[name].slice());
        });
      }
      return Promise.resolve();
    }
    var tx = this.db.transaction([FILES, META], 'readwrite');
    var meta = tx.objectStore(META);
    var get = meta.get('seeded');
    get.onsuccess = function () {
      if (get.result) return;
      var files = tx.objectStore(FILES);
      Object.keys(examples).forEach(function (name) {
        files.put({ name: name, bytes: examples[name].slice(), time: Date.now() });
      });
      meta.put(true, 'seeded');
    };
    return done(tx).catch(function () {
      // Storage refuses even the examples: run on files in memory.
      Object.keys(examples).forEach(function (name) { self.memory.set(name, examples[name].slice()); });
      self.problem = self.problem || 'none';
    });
  };

  // Every file, as a Map name -> Uint8Array (copies in memory win over stored ones).
  FileStore.prototype.all = function () {
    var self = this;
    var result = new Map();
    var finish = function () {
      self.memory.forEach(function (bytes, name) { result.set(name, bytes); });
      return new Map(Array.from(result.entries()).sort(function (a, b) {
        return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
      }));
    };
    if (!this.db) return Promise.resolve(finish());
    return new Promise(function (resolve) {
      var tx;
      try {
        tx = self.db.transaction(FILES, 'readonly');
      } catch (e) {
        resolve(finish());
        return;
      }
      var req = tx.objectStore(FILES).getAll();
      req.onsuccess = function () {
        req.result.forEach(function (rec) { result.set(rec.name, new Uint8Array(rec.bytes)); });
      };
      tx.oncomplete = function () { resolve(finish()); };
      tx.onerror = tx.onabort = function () { resolve(finish()); };
    });
  };

  // Replaces a file whole. Resolves to true when stored, false when kept in memory only.
  FileStore.prototype.put = function (name, bytes) {
    var self = this;
    var copy = new Uint8Array(bytes);
    if (!this.db) {
      this.memory.set(name, copy);
      this.changed();
      return Promise.resolve(false);
    }
    var tx;
    try {
      tx = this.db.transaction(FILES, 'readwrite');
      tx.objectStore(FILES).put({ name: name, bytes: copy, time: Date.now() });
    } catch (e) {
      return Promise.resolve(this.keepInMemory(name, copy));
    }
    return done(tx).then(function () {
      self.memory.delete(name);
      self.changed();
      return true;
    }, function () {
      return self.keepInMemory(name, copy);
    });
  };

  FileStore.prototype.keepInMemory = function (name, copy) {
    this.memory.set(name, copy);
    this.problem = this.db ? { full: name } : 'none';
    this.changed();
    return false;
  };

  FileStore.prototype.remove = function (name) {
    var self = this;
    this.memory.delete(name);
    if (!this.db) {
      this.changed();
      return Promise.resolve();
    }
    var tx = this.db.transaction(FILES, 'readwrite');
    tx.objectStore(FILES).delete(name);
    return done(tx).catch(function () {}).then(function () { self.changed(); });
  };

  var api = { FileStore: FileStore };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else global.DosnumFiles = api;
})(this);
