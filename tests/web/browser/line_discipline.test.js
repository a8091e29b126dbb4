// The page's logic without a browser, in node: the line discipline (what a program reads and what the terminal
// shows for each sequence of keys, against what a Linux tty gives for them), and the texts' plurals.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { LineDiscipline, LINE_MAX } = require(path.join(__dirname, '../../../web/site/tty.js'));

const bytes = (s) => Array.from(new TextEncoder().encode(s));

function make() {
  const shown = [];
  const ld = new LineDiscipline((text) => shown.push(text));
  return { ld, shown: () => shown.join('') };
}

// Everything readable now, chunk by chunk (a read never joins two lines).
async function drain(ld) {
  const reads = [];
  while (ld.queue.length) {
    const r = await ld.read(1 << 20);
    reads.push(r.length ? new TextDecoder().decode(r) : 'EOF');
  }
  return reads;
}

const cooked = [
  // keys typed, what the program reads, what the terminal shows
  ['Backspace erases the last character', 'abc\x7fd\r', ['abd\n'], 'abc\b \bd\r\n'],
  ['Backspace erases a two-byte character whole', 'жя\x7f\r', ['ж\n'], 'жя\b \b\r\n'],
  ['Backspace erases three- and four-byte characters whole', '€😀\x7f\x7fz\r', ['z\n'], '€😀\b \b\b \bz\r\n'],
  ['Backspace on an empty line does nothing', '\x7f\x08a\r', ['a\n'], 'a\r\n'],
  ['Ctrl-U erases the line', 'ab\x15c\r', ['c\n'], 'ab\b \b\b \bc\r\n'],
  ['Ctrl-D on an empty line is end of input', '\x04', ['EOF'], ''],
  ['Ctrl-D after text gives the text without a newline', 'ab\x04', ['ab'], 'ab'],
  ['control characters are shown as ^X and erased as two cells', 'a\x1b[A\x1b\x7f\r', ['a\x1b[A\n'], 'a^[[A^[\b \b\b \b\r\n'],
  ['two lines are two reads', 'a\rb\n', ['a\n', 'b\n'], 'a\r\nb\r\n'],
  ['a line without Enter is not readable', 'abc', [], 'abc'],
];

test('cooked mode: echo, editing, Enter and Ctrl-D', async (t) => {
  for (const [name, keys, reads, echo] of cooked) {
    await t.test(name, async () => {
      const { ld, shown } = make();
      ld.input(keys, false);
      assert.deepEqual(await drain(ld), reads);
      assert.equal(shown(), echo);
      assert.equal(ld.echoing(), true);
    });
  }
});

test('a line longer than a tty keeps: its first bytes and its end', async () => {
  const { ld } = make();
  ld.input('7'.repeat(LINE_MAX + 1000) + '\r', false);
  const [line] = await drain(ld);
  assert.equal(line, '7'.repeat(LINE_MAX - 1) + '\n');
});

test('key mode: each key at once, unechoed, Enter as a newline, sequences whole', async () => {
  const { ld, shown } = make();
  ld.setKeyMode(true);
  assert.equal(ld.echoing(), false);
  const pending = ld.read(16);
  ld.input('\x1b[A', false);
  assert.deepEqual(Array.from(await pending), bytes('\x1b[A'));
  ld.input('\r', false);
  assert.deepEqual(Array.from(await ld.read(16)), bytes('\n'));
  ld.input('й', false);
  assert.deepEqual(Array.from(await ld.read(1)), [0xd0]);
  assert.deepEqual(Array.from(await ld.read(1)), [0xb9]);
  assert.equal(shown(), '');
});

test('what was typed of a line becomes readable when key mode starts', async () => {
  const { ld } = make();
  ld.input('12', false);
  ld.setKeyMode(true);
  assert.deepEqual(await drain(ld), ['12']);
});

test('the terminal\'s replies reach the program unechoed in either mode', async () => {
  for (const keyMode of [false, true]) {
    const { ld, shown } = make();
    ld.setKeyMode(keyMode);
    ld.input('\x1b[?62;4;22c', true);
    assert.deepEqual(await drain(ld), ['\x1b[?62;4;22c']);
    assert.equal(shown(), '');
  }
});

test('Ctrl-C: a waiting read gets null, a wait "interrupt", unread input is dropped', async (t) => {
  const cases = [
    ['cooked, read waiting', false, (ld) => ld.read(10), null, '^C'],
    ['key mode, read waiting', true, (ld) => ld.read(10), null, ''],
    ['wait for input', true, (ld) => ld.waitInput(-1), 'interrupt', ''],
  ];
  for (const [name, keyMode, wait, result, echo] of cases) {
    await t.test(name, async () => {
      const { ld, shown } = make();
      ld.setKeyMode(keyMode);
      const pending = wait(ld);
      ld.input('xy\x03', false);
      assert.equal(await pending, result);
      assert.equal(shown(), keyMode ? '' : 'xy' + echo);
      assert.equal(ld.queue.length, 0);
    });
  }
  await t.test('nobody waiting: the next read gets null', async () => {
    const { ld } = make();
    ld.input('5\r\x03', false);
    assert.equal(await ld.read(10), null);
  });
  await t.test('a listener that takes it (the graph window) leaves no interrupt pending', async () => {
    const { ld } = make();
    let told = 0;
    ld.onInterrupt(() => { told++; return true; });
    ld.input('\x03', false);
    assert.equal(told, 1);
    ld.input('4\r', false);
    assert.deepEqual(Array.from(await ld.read(10)), bytes('4\n'));
  });
});

test('waitInput: ready at once, ready when a line ends, timeout', async () => {
  const { ld } = make();
  ld.input('1\r', false);
  assert.equal(await ld.waitInput(-1), 'ready');
  await ld.read(10);
  const waiting = ld.waitInput(-1);
  ld.input('2', false);
  ld.input('\r', false);
  assert.equal(await waiting, 'ready');
  await ld.read(10);
  assert.equal(await ld.waitInput(0), 'timeout');
});

test('a read takes at most max bytes and leaves the rest of the line for the next', async () => {
  const { ld } = make();
  ld.input('12345\r', false);
  const parts = [];
  for (let i = 0; i < 3; i++) parts.push(new TextDecoder().decode(await ld.read(2)));
  assert.deepEqual(parts, ['12', '34', '5\n']);
});

test('byte counts, in the list and in messages, are declined by the language\'s plural rules', () => {
  const { Strings } = require(path.join(__dirname, '../../../web/site/strings.js'));
  const cases = [
    ['en', [[1, '1 byte'], [4, '4 bytes'], [21, '21 bytes']]],
    ['uk', [[1, '1 байт'], [4, '4 байти'], [5, '5 байтів'], [11, '11 байтів'], [21, '21 байт'], [22, '22 байти']]],
    ['ru', [[1, '1 байт'], [4, '4 байта'], [5, '5 байт'], [12, '12 байт'], [21, '21 байт'], [23, '23 байта']]],
  ];
  for (const [lang, sizes] of cases) {
    const strings = new Strings([lang]);
    for (const [n, text] of sizes) {
      assert.equal(strings.t('bytes', n), text, `${lang} ${n}`);
      // The messages that give a count take the same declined phrase.
      for (const key of ['uploaded', 'saved', 'tooLarge']) {
        const said = strings.t(key, 'f.dat', strings.t('bytes', n));
        assert.match(said, new RegExp(`[ (]${text}[):]`), `${lang} ${key} ${n}: ${said}`);
      }
    }
  }
  assert.equal(new Strings(['uk']).t('uploaded', 'f.dat', new Strings(['uk']).t('bytes', 4)), 'f.dat завантажено (4 байти).');
  assert.equal(new Strings(['ru']).t('saved', 'f.dat', new Strings(['ru']).t('bytes', 5)), 'f.dat сохранён (5 байт).');
});
