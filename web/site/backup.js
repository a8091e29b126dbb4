// All the programs' files at once: a zip of them to download, and a zip read back in, each file
// of it kept to what an upload may be (at most 1 MiB, a name without a folder). The zip is
// written and read here: files stored as they are, or deflated through the browser's
// CompressionStream where it has one and it makes them smaller.
(function (global) {
  'use strict';

  var FILE_LIMIT = 1048576;
  // A zip larger than this is not read: more than the folder the programs use can hold.
  var ZIP_LIMIT = 64 * FILE_LIMIT;

  var CRC_TABLE = (function () {
    var table = new Uint32Array(256);
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    var c = 0xffffffff;
    for (var i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // bytes through a CompressionStream or DecompressionStream; with a limit, null as soon as
  // the output would pass it (a zip's declared size may lie).
  function through(stream, bytes, limit) {
    var writer = stream.writable.getWriter();
    writer.write(bytes).catch(function () {});
    writer.close().catch(function () {});
    var reader = stream.readable.getReader();
    var parts = [];
    var size = 0;
    function next() {
      return reader.read().then(function (got) {
        if (got.done) return join(parts, size);
        size += got.value.length;
        if (limit !== undefined && size > limit) {
          reader.cancel().catch(function () {});
          return null;
        }
        parts.push(got.value);
        return next();
      });
    }
    return next();
  }

  function join(parts, size) {
    var out = new Uint8Array(size);
    var at = 0;
    parts.forEach(function (p) { out.set(p, at); at += p.length; });
    return out;
  }

  function canDeflate() {
    try {
      new global.CompressionStream('deflate-raw');
      new global.DecompressionStream('deflate-raw');
      return true;
    } catch (e) {
      return false;
    }
  }

  // The date and time of a zip entry, in MS-DOS's form (local time, two-second steps).
  function dosTime(date) {
    var year = Math.max(1980, date.getFullYear());
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate()
    };
  }

  // files: a Map name -> Uint8Array. Resolves to the zip's bytes.
  function write(files, when) {
    var stamp = dosTime(when || new Date());
    var deflate = canDeflate();
    var names = Array.from(files.keys());
    return names.reduce(function (p, name) {
      return p.then(function (entries) {
        var bytes = files.get(name);
        var entry = { name: new TextEncoder().encode(name), bytes: bytes, data: bytes, method: 0, crc: crc32(bytes) };
        if (!deflate || !bytes.length) return entries.concat([entry]);
        return through(new global.CompressionStream('deflate-raw'), bytes).then(function (packed) {
          if (packed.length < bytes.length) {
            entry.data = packed;
            entry.method = 8;
          }
          return entries.concat([entry]);
        });
      });
    }, Promise.resolve([])).then(function (entries) {
      var size = 22;
      entries.forEach(function (e) { size += 30 + 46 + 2 * e.name.length + e.data.length; });
      var out = new Uint8Array(size);
      var view = new DataView(out.buffer);
      var at = 0;
      function u16(v) { view.setUint16(at, v, true); at += 2; }
      function u32(v) { view.setUint32(at, v >>> 0, true); at += 4; }
      function bytes(b) { out.set(b, at); at += b.length; }
      // Each file's header with its fields, after the signature.
      function common(e) {
        u16(20);           // version needed: 2.0
        u16(0x0800);       // the name in UTF-8
        u16(e.method);
        u16(stamp.time);
        u16(stamp.date);
        u32(e.crc);
        u32(e.data.length);
        u32(e.bytes.length);
        u16(e.name.length);
        u16(0);            // no extra field
      }
      entries.forEach(function (e) {
        e.offset = at;
        u32(0x04034b50);
        common(e);
        bytes(e.name);
        bytes(e.data);
      });
      var directory = at;
      entries.forEach(function (e) {
        u32(0x02014b50);
        u16(20);           // made by: MS-DOS's attributes, version 2.0
        common(e);
        u16(0);            // no comment
        u16(0);            // disk 0
        u16(0);            // internal attributes
        u32(0);            // external attributes
        u32(e.offset);
        bytes(e.name);
      });
      var directorySize = at - directory;
      u32(0x06054b50);
      u16(0);
      u16(0);
      u16(entries.length);
      u16(entries.length);
      u32(directorySize);
      u32(directory);
      u16(0);
      return out;
    });
  }

  // Why a name cannot be a file of the programs' folder, or null when it can.
  function badName(name) {
    if (/[\/\\]/.test(name)) return 'folder';
    if (!name || name === '.' || name === '..' || /[\x00-\x1f\x7f]/.test(name)) return 'name';
    return null;
  }

  // Reads a zip. Resolves to { files: Map name -> Uint8Array, refused: [{name, why}] }, why one
  // of 'folder' (a name with a folder), 'size' (over 1 MiB), 'name' (an empty or unreadable
  // name), 'method' (a compression this browser cannot undo, or encryption), 'damaged'; rejects
  // with an Error whose message is 'notZip' or 'tooLarge' when the whole cannot be read.
  function read(zip) {
    var bytes = zip instanceof Uint8Array ? zip : new Uint8Array(zip);
    if (bytes.length > ZIP_LIMIT) return Promise.reject(new Error('tooLarge'));
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var end = -1;
    for (var i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 65535; i--) {
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) return Promise.reject(new Error('notZip'));
    var count = view.getUint16(end + 10, true);
    var at = view.getUint32(end + 16, true);
    var entries = [];
    for (var n = 0; n < count; n++) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return Promise.reject(new Error('notZip'));
      var nameLength = view.getUint16(at + 28, true);
      var rawName = bytes.subarray(at + 46, at + 46 + nameLength);
      var name;
      try {
        name = new TextDecoder('utf-8', { fatal: true }).decode(rawName);
      } catch (e) {
        name = null;
      }
      entries.push({
        name: name,
        flags: view.getUint16(at + 8, true),
        method: view.getUint16(at + 10, true),
        crc: view.getUint32(at + 16, true),
        packed: view.getUint32(at + 20, true),
        size: view.getUint32(at + 24, true),
        offset: view.getUint32(at + 42, true)
      });
      at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    }
    var files = new Map();
    var refused = [];
    var deflate = canDeflate();
    return entries.reduce(function (p, e) {
      return p.then(function () {
        var shown = e.name === null ? '?' : e.name;
        if (e.name !== null && /\/$/.test(e.name)) return;   // a folder's own entry
        var why = e.name === null ? 'name' : badName(e.name);
        if (!why && (e.flags & 1 || (e.method !== 0 && !(e.method === 8 && deflate)))) why = 'method';
        if (!why && e.size > FILE_LIMIT) why = 'size';
        var start = e.offset + 30;
        if (!why && (start > bytes.length || view.getUint32(e.offset, true) !== 0x04034b50)) why = 'damaged';
        if (why) {
          refused.push({ name: shown, why: why });
          return;
        }
        start += view.getUint16(e.offset + 26, true) + view.getUint16(e.offset + 28, true);
        if (start + e.packed > bytes.length) {
          refused.push({ name: shown, why: 'damaged' });
          return;
        }
        var data = bytes.subarray(start, start + e.packed);
        var unpacked = e.method === 0 ? Promise.resolve(data.slice())
          : through(new global.DecompressionStream('deflate-raw'), data, FILE_LIMIT);
        return unpacked.then(function (out) {
          if (out === null) refused.push({ name: shown, why: 'size' });
          else if (out.length !== e.size || crc32(out) !== e.crc) refused.push({ name: shown, why: 'damaged' });
          else files.set(e.name, out);
        }, function () {
          refused.push({ name: shown, why: 'damaged' });
        });
      });
    }, Promise.resolve()).then(function () {
      return { files: files, refused: refused };
    });
  }

  var api = { write: write, read: read, crc32: crc32, FILE_LIMIT: FILE_LIMIT };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else global.DosnumZip = api;
})(this);
