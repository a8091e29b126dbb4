// The README's screenshots of the browser page, taken in Debian's chromium, headless, with the
// site opened from disk: polyval mid-dialogue with the files panel below it (web-page.png, the
// whole page), and tabgraph's graph in its window over the page (web-graph.png, the window's
// view); then on a phone (390 x 844 CSS px, touch, 3 device pixels a CSS pixel, saved at 1.5),
// polyval mid-dialogue with its answer line (web-phone.png) and tabgraph's graph window
// (web-phone-graph.png).
//   node docs/web_screenshots.js SITE OUT_DIR
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [site, out] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !out) {
  console.error('usage: node docs/web_screenshots.js SITE OUT_DIR');
  process.exit(2);
}
const TOP = path.resolve(__dirname, '..');
const puppeteer = require(path.join(TOP, 'web', 'node_modules', 'puppeteer-core'));
const WAIT_MS = 60000;

// What the running program waits for (harness.js says what it can be).
const state = require(path.join(TOP, 'tests', 'web', 'browser', 'harness.js')).programState;

const waitState = (page, wanted) =>
  page.waitForFunction(`(${state})() === ${JSON.stringify(wanted)}`, { polling: 50, timeout: WAIT_MS });

async function answer(page, answers) {
  for (const a of answers) {
    await waitState(page, 'line');
    await page.keyboard.type(a);
    await page.keyboard.press('Enter');
  }
}

// Until the terminal has drawn what it was given and the page has had a few frames to settle.
async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => window.dosnumPage.term.write('', resolve)));
  await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const frame = () => (++n < 10 ? requestAnimationFrame(frame) : resolve());
    requestAnimationFrame(frame);
  }));
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dosnum-shots-chromium-'));
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', '--disable-default-apps', '--no-default-browser-check',
    '--lang=en-US', '--hide-scrollbars', '--window-size=1100,820',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args,
    defaultViewport: { width: 1100, height: 820, deviceScaleFactor: 1 },
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (err) => errors.push(String(err)));
    await page.goto('file://' + path.join(site, 'index.html'));
    await page.waitForSelector('#file-list li a.file-link');

    // polyval, picked from the list: the decimals, the keyboard, the first point; it asks for
    // the second.
    await page.click('#program-polyval');
    await page.waitForSelector('.xterm-helper-textarea');
    await page.focus('.xterm-helper-textarea');
    await answer(page, ['3', '2', '1']);
    await waitState(page, 'line');
    await settle(page);
    await page.screenshot({ path: path.join(out, 'web-page.png'), fullPage: true });
    await ctrlC(page);

    // tabgraph: the symmetric case's answers, then the key for the graph.
    await page.click('#program-tabgraph');
    await page.focus('.xterm-helper-textarea');
    await answer(page, ['-1', '1', '0.5']);
    await waitState(page, 'key');
    await page.keyboard.press('k');
    await waitState(page, 'window');
    await settle(page);
    await page.screenshot({ path: path.join(out, 'web-graph.png') });
    await page.keyboard.press('k');
    await waitState(page, 'ended');

    const phone = await browser.newPage();
    phone.on('pageerror', (err) => errors.push(String(err)));
    await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await phone.goto('file://' + path.join(site, 'index.html') + '?program=polyval');
    await answer(phone, ['3', '2', '1']);
    await waitState(phone, 'line');
    // The second point typed on the phone's keyboard, not yet sent.
    await phone.keyboard.type('-0,5');
    await settle(phone);
    await shrink(phone, await phone.screenshot(), path.join(out, 'web-phone.png'));
    await phone.evaluate(() => window.dosnumPage.start('tabgraph', true));
    await answer(phone, ['-1', '1', '0.5']);
    await waitState(phone, 'key');
    await phone.tap('#key-button');
    await waitState(phone, 'window');
    await settle(phone);
    await shrink(phone, await phone.screenshot(), path.join(out, 'web-phone-graph.png'));
    await phone.tap('#graph-canvas');
    await waitState(phone, 'ended');
    if (errors.length) throw new Error('the page reported errors: ' + errors.join('; '));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A phone's screenshot (3 device pixels a CSS pixel) saved at half that, 1.5, resized by the
// browser itself.
async function shrink(page, png, file) {
  const b64 = await page.evaluate(async (data) => {
    const raw = atob(data);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    const full = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const bmp = await createImageBitmap(full, { resizeWidth: full.width / 2, resizeHeight: full.height / 2, resizeQuality: 'high' });
    const c = document.createElement('canvas');
    c.width = bmp.width;
    c.height = bmp.height;
    c.getContext('2d').drawImage(bmp, 0, 0);
    return c.toDataURL('image/png').split(',')[1];
  }, Buffer.from(png).toString('base64'));
  fs.writeFileSync(file, Buffer.from(b64, 'base64'));
}

async function ctrlC(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await waitState(page, 'ended');
}

main().catch((err) => {
  console.error('docs/web_screenshots.js:', err && err.stack ? err.stack : err);
  process.exit(1);
});
