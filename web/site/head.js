// Runs in the head, before the first paint: the page's language as strings.js chooses it, so
// that the page is in it from its first frame (page.js sets the texts themselves).
(function () {
  'use strict';
  var languages = navigator.languages || [navigator.language || 'en'];
  for (var i = 0; i < languages.length; i++) {
    var code = String(languages[i]).toLowerCase().split('-')[0];
    if (code === 'uk' || code === 'ru' || code === 'en') {
      document.documentElement.lang = code;
      return;
    }
  }
})();
