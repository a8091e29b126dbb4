// Writes the page's own texts into the assembled index.html, so that they paint before any
// script: each element with data-text gets its text in every language of strings.js, one span
// each, and style.css shows the one of html[lang] (which head.js sets before the first paint).
// page.js later puts the one text in place of the spans.
//   node web/page_texts.js SITE/index.html
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { TEXTS } = require(path.join(__dirname, 'site', 'strings.js'));

const file = process.argv[2];
const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const html = fs.readFileSync(file, 'utf8').replace(
  /(<([a-z0-9]+)\b[^>]*\bdata-text="([^"]+)"[^>]*>)([^<]*)(<\/\2>)/g,
  (all, open, tag, key, text, close) => {
    if (typeof TEXTS.en[key] !== 'string') return all;
    const spans = Object.keys(TEXTS).map((lang) =>
      `<span lang="${lang}">${escape(TEXTS[lang][key] || TEXTS.en[key])}</span>`).join('');
    return open + spans + close;
  });
fs.writeFileSync(file, html);
