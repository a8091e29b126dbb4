// The page's texts in Ukrainian, Russian and English; the visitor's first language of the
// three wins (navigator.languages), English otherwise.
(function (global) {
  'use strict';

  var TEXTS = {
    en: {
      title: 'Four numerical exercises',
      intro: 'The four programs, run in this tab. Choose one; Enter after it ends runs it again.',
      programs: 'Programs',
      tabgraph: 'tabulates Y = sin(x)/x on [a, b] with step h, then draws its graph',
      polyval: 'evaluates a fixed fifth-degree polynomial at two points (keyboard or input.txt)',
      exprval: 'evaluates a fixed trigonometric expression with as many decimals as asked',
      matcount: 'counts the non-negative elements below the diagonal of a square matrix (keyboard or zad4.dat), writes zad4.res',
      terminal: 'Terminal',
      pick: 'Choose a program above.',
      loading: 'Loading {0}…',
      missing: 'The program {0} could not be loaded ({0}.js is missing from this folder).',
      offline: 'The program {0} could not be loaded: the network may be down. Try again when online.',
      retry: 'Try again',
      failed: 'The program {0} stopped: {1}',
      again: 'Press Enter to run {0} again.',
      files: 'Files',
      filesNote: 'The programs\' folder: input.txt and zad4.dat are read, zad4.res and tabgraph.png written.',
      noFiles: 'No files.',
      bytes: { one: '{0} byte', other: '{0} bytes' },
      upload: 'Upload a file (replaces the one of the same name)',
      uploaded: '{0} uploaded ({1}).',
      tooLarge: '{0} is {1}: the programs read files of at most 1 MiB (1048576 bytes), so it was not uploaded.',
      uploadFailed: '{0} could not be read: {1}',
      edit: 'Edit',
      remove: 'Delete',
      editor: 'Editor',
      save: 'Save',
      cancel: 'Close',
      saved: '{0} saved ({1}).',
      notText: '{0} is not plain text, so it is not edited here; download it instead.',
      storageNone: 'This browser keeps no storage for this page (private mode?): the files live in memory until the tab closes.',
      storageFull: 'The browser\'s storage is full: {0} is kept in memory only, until the tab closes.',
      graph: 'Graph',
      close: 'Close',
      graphHint: 'Any other key, a tap on the picture, or Close ends the wait; Tab and the keys of the graph\'s own controls do not.',
      graphLabel: 'Graph of Y = sin(x)/x',
      restore: 'Restore the example files',
      removed: 'Deleted {0}.',
      restored: 'Restored the example files: {0}.',
      unchanged: 'The example files are already as given.',
      undo: 'Undo',
      undone: 'Undone: {0} put back as before.',
      notUndone: '{0} has changed since, so it was left as it is.',
      answer: 'Answer',
      send: 'Send',
      minus: 'Minus sign',
      'continue': 'Continue',
      keyHint: 'The program waits for a key: press any key, or tap Continue or the terminal.'
    },
    uk: {
      title: 'Чотири обчислювальні вправи',
      intro: 'Чотири програми, що працюють у цій вкладці. Оберіть одну; Enter після її завершення запускає її знову.',
      programs: 'Програми',
      tabgraph: 'табулює Y = sin(x)/x на [a, b] з кроком h і малює графік',
      polyval: 'обчислює сталий многочлен п\'ятого степеня у двох точках (з клавіатури або з input.txt)',
      exprval: 'обчислює сталий тригонометричний вираз із заданою кількістю знаків після коми',
      matcount: 'рахує невід\'ємні елементи під діагоналлю квадратної матриці (з клавіатури або з zad4.dat), пише zad4.res',
      terminal: 'Термінал',
      pick: 'Оберіть програму вище.',
      loading: 'Завантаження {0}…',
      missing: 'Програму {0} не вдалося завантажити (у цій теці немає {0}.js).',
      offline: 'Програму {0} не вдалося завантажити: можливо, немає мережі. Спробуйте знову, коли з\'явиться зв\'язок.',
      retry: 'Спробувати знову',
      failed: 'Програма {0} зупинилася: {1}',
      again: 'Натисніть Enter, щоб запустити {0} знову.',
      files: 'Файли',
      filesNote: 'Тека програм: input.txt і zad4.dat читаються, zad4.res і tabgraph.png записуються.',
      noFiles: 'Файлів немає.',
      bytes: { one: '{0} байт', few: '{0} байти', many: '{0} байтів', other: '{0} байта' },
      upload: 'Завантажити файл (замінює файл з тією самою назвою)',
      uploaded: '{0} завантажено ({1}).',
      tooLarge: '{0} має {1}: програми читають файли не більші за 1 МіБ (1048576 байтів), тому його не завантажено.',
      uploadFailed: '{0} не вдалося прочитати: {1}',
      edit: 'Редагувати',
      remove: 'Видалити',
      editor: 'Редактор',
      save: 'Зберегти',
      cancel: 'Закрити',
      saved: '{0} збережено ({1}).',
      notText: '{0} не є простим текстом, тож тут його не редагують; його можна завантажити.',
      storageNone: 'Браузер не дає цій сторінці сховища (приватний режим?): файли зберігаються в пам\'яті, доки вкладку не закрито.',
      storageFull: 'Сховище браузера заповнене: {0} зберігається лише в пам\'яті, доки вкладку не закрито.',
      graph: 'Графік',
      close: 'Закрити',
      graphHint: 'Будь-яка інша клавіша, дотик до графіка або «Закрити» завершує очікування; Tab і клавіші елементів керування графіка — ні.',
      graphLabel: 'Графік Y = sin(x)/x',
      restore: 'Повернути файли-приклади',
      removed: 'Файл {0} видалено.',
      restored: 'Файли-приклади повернуто: {0}.',
      unchanged: 'Файли-приклади вже такі, як були дані.',
      undo: 'Скасувати',
      undone: 'Скасовано, повернуто як було: {0}.',
      notUndone: 'Файл {0} відтоді змінено, тож його залишено як є.',
      answer: 'Відповідь',
      send: 'Надіслати',
      minus: 'Знак мінус',
      'continue': 'Продовжити',
      keyHint: 'Програма чекає на клавішу: натисніть будь-яку клавішу або торкніться «Продовжити» чи термінала.'
    },
    ru: {
      title: 'Четыре вычислительных упражнения',
      intro: 'Четыре программы, работающие в этой вкладке. Выберите одну; Enter после её завершения запускает её снова.',
      programs: 'Программы',
      tabgraph: 'табулирует Y = sin(x)/x на [a, b] с шагом h и рисует график',
      polyval: 'вычисляет постоянный многочлен пятой степени в двух точках (с клавиатуры или из input.txt)',
      exprval: 'вычисляет постоянное тригонометрическое выражение с заданным числом знаков после запятой',
      matcount: 'считает неотрицательные элементы под диагональю квадратной матрицы (с клавиатуры или из zad4.dat), пишет zad4.res',
      terminal: 'Терминал',
      pick: 'Выберите программу выше.',
      loading: 'Загрузка {0}…',
      missing: 'Программу {0} не удалось загрузить (в этой папке нет {0}.js).',
      offline: 'Программу {0} не удалось загрузить: возможно, нет сети. Попробуйте снова, когда появится связь.',
      retry: 'Повторить',
      failed: 'Программа {0} остановилась: {1}',
      again: 'Нажмите Enter, чтобы запустить {0} снова.',
      files: 'Файлы',
      filesNote: 'Папка программ: input.txt и zad4.dat читаются, zad4.res и tabgraph.png записываются.',
      noFiles: 'Файлов нет.',
      bytes: { one: '{0} байт', few: '{0} байта', many: '{0} байт', other: '{0} байта' },
      upload: 'Загрузить файл (заменяет файл с тем же именем)',
      uploaded: '{0} загружен ({1}).',
      tooLarge: '{0} занимает {1}: программы читают файлы не больше 1 МиБ (1048576 байт), поэтому он не загружен.',
      uploadFailed: '{0} не удалось прочитать: {1}',
      edit: 'Изменить',
      remove: 'Удалить',
      editor: 'Редактор',
      save: 'Сохранить',
      cancel: 'Закрыть',
      saved: '{0} сохранён ({1}).',
      notText: '{0} не простой текст, поэтому здесь он не редактируется; его можно скачать.',
      storageNone: 'Браузер не даёт этой странице хранилища (приватный режим?): файлы хранятся в памяти, пока вкладка открыта.',
      storageFull: 'Хранилище браузера заполнено: {0} хранится только в памяти, пока вкладка открыта.',
      graph: 'График',
      close: 'Закрыть',
      graphHint: 'Любая другая клавиша, касание графика или «Закрыть» завершает ожидание; Tab и клавиши элементов управления графика — нет.',
      graphLabel: 'График Y = sin(x)/x',
      restore: 'Вернуть файлы-примеры',
      removed: 'Файл {0} удалён.',
      restored: 'Файлы-примеры возвращены: {0}.',
      unchanged: 'Файлы-примеры уже такие, как были даны.',
      undo: 'Отменить',
      undone: 'Отменено, возвращено как было: {0}.',
      notUndone: 'Файл {0} с тех пор изменён, поэтому оставлен как есть.',
      answer: 'Ответ',
      send: 'Отправить',
      minus: 'Знак минус',
      'continue': 'Продолжить',
      keyHint: 'Программа ждёт клавишу: нажмите любую клавишу или коснитесь «Продолжить» или терминала.'
    }
  };
  // The installed app's texts (pwa.js: the update notice, persistent storage, the zip of all
  // files), in the same table.
  var APP_TEXTS = {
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
  Object.keys(APP_TEXTS).forEach(function (lang) {
    Object.keys(APP_TEXTS[lang]).forEach(function (key) { TEXTS[lang][key] = APP_TEXTS[lang][key]; });
  });

  function pickLanguage(languages) {
    for (var i = 0; i < languages.length; i++) {
      var code = String(languages[i]).toLowerCase().split('-')[0];
      if (TEXTS[code]) return code;
    }
    return 'en';
  }

  function Strings(languages) {
    this.lang = pickLanguage(languages || []);
    this.table = TEXTS[this.lang];
  }

  // The text of key in pieces: the template's own text as strings, each {n} as args[n] itself
  // (a string, or a DOM node such as a file name in its <bdi>).
  Strings.prototype.parts = function (key, args) {
    var text = this.table[key] || TEXTS.en[key] || key;
    // A text with plural forms takes the form of its first number (Intl.PluralRules).
    if (typeof text === 'object') {
      var form = new Intl.PluralRules(this.lang).select(Number(args[0]));
      text = text[form] || text.other;
    }
    var out = [];
    text.split(/(\{\d\})/).forEach(function (piece) {
      var m = /^\{(\d)\}$/.exec(piece);
      if (m) out.push(typeof args[+m[1]] === 'object' ? args[+m[1]] : String(args[+m[1]]));
      else if (piece) out.push(piece);
    });
    return out;
  };

  Strings.prototype.t = function (key) {
    return this.parts(key, Array.prototype.slice.call(arguments, 1)).join('');
  };

  var api = { Strings: Strings, TEXTS: TEXTS, pickLanguage: pickLanguage };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else global.DosnumStrings = api;
})(this);
