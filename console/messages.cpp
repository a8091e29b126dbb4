// The table of added messages, in Ukrainian and Russian. tabgraph's own texts write the
// Ukrainian і and ї as the Latin i, as the program's written dialogue does, so that they survive
// a CP866 terminal.
#include "messages.h"

#include <string>

#include "charset.h"
#include "io_internals.h"
#include "terminal.h"

namespace console {
namespace {

struct Texts {
  Message id;
  std::string_view ukrainian, russian;
};

constexpr Texts texts[] = {
    {Message::bad_int,
     "%s: «%s» — не ціле число від -32768 до 32767; введіть ще раз.\n",
     "%s: «%s» — не целое число от -32768 до 32767; введите ещё раз.\n"},
    {Message::bad_real,
     "%s: «%s» — не дійсне число (наприклад 0.5, -1,25 або 3e-2); введіть ще раз.\n",
     "%s: «%s» — не действительное число (например 0.5, -1,25 или 3e-2); введите ещё раз.\n"},
    {Message::end_of_input,
     "\n%s: введення закінчилося, а очікувалося число.\n",
     "\n%s: ввод закончился, а ожидалось число.\n"},
    {Message::file_bad_int,
     "%s: «%s» — не ціле число від -32768 до 32767.\n",
     "%s: «%s» — не целое число от -32768 до 32767.\n"},
    {Message::file_bad_real,
     "%s: «%s» — не дійсне число.\n",
     "%s: «%s» — не действительное число.\n"},
    {Message::file_short,
     "%s: файл закінчився раніше, ніж усі числа.\n",
     "%s: файл закончился раньше, чем все числа.\n"},
    {Message::file_not_opened,
     "%s: не вдалося відкрити файл (%s).\n",
     "%s: не удалось открыть файл (%s).\n"},
    {Message::not_regular_file, "не звичайний файл", "не обычный файл"},
    {Message::file_too_large,
     "%s: файл завеликий (понад %d байтів).\n",
     "%s: файл слишком большой (больше %d байт).\n"},
    {Message::file_unreadable,
     "%s: не вдалося прочитати файл (%s).\n",
     "%s: не удалось прочитать файл (%s).\n"},
    {Message::file_unwritable,
     "%s: не вдалося записати файл (%s).\n",
     "%s: не удалось записать файл (%s).\n"},
    {Message::output_failed,
     "%s: не вдалося записати вивід (%s).\n",
     "%s: не удалось записать вывод (%s).\n"},

    {Message::graph_ok, "немає помилки", "нет ошибки"},
    {Message::graph_not_initialised, "графіку не ввімкнено", "графика не включена"},
    {Message::graph_invalid_driver, "невідомий графічний драйвер", "неизвестный графический драйвер"},
    {Message::graph_invalid_mode,
     "драйвер не має такого графічного режиму",
     "у драйвера нет такого графического режима"},
    {Message::graph_no_memory, "бракує пам’яті для зображення", "не хватает памяти для изображения"},
    {Message::graph_invalid_font,
     "невідомий шрифт або напрямок тексту",
     "неизвестный шрифт или направление текста"},
    {Message::graph_invalid_line_style,
     "невідомий стиль або товщина лінії",
     "неизвестный стиль или толщина линии"},
    {Message::graph_invalid_text_size, "неприпустимий розмір тексту", "недопустимый размер текста"},
    {Message::graph_unknown_error, "невідома помилка графіки", "неизвестная ошибка графики"},
    {Message::png_not_encoded,
     "%s: не вдалося закодувати зображення PNG (%s).\n",
     "%s: не удалось закодировать изображение PNG (%s).\n"},
    {Message::picture_written,
     "\n%s: графік записано у файл %s у поточній теці.\n",
     "\n%s: график записан в файл %s в текущей папке.\n"},
    {Message::output_unknown,
     "\n%s: невідоме значення %s=%s; можливі: window, terminal, sixel, kitty, iterm, symbols, png.\n",
     "\n%s: неизвестное значение %s=%s; возможны: window, terminal, sixel, kitty, iterm, symbols, png.\n"},
    {Message::output_no_display,
     "\n%s: %s=%s, але дисплея немає (DISPLAY і WAYLAND_DISPLAY не задано).\n",
     "\n%s: %s=%s, но дисплея нет (DISPLAY и WAYLAND_DISPLAY не заданы).\n"},
    {Message::output_no_window,
     "\n%s: %s=%s, але вікно не відкрилося (немає SDL2, або дисплей недоступний).\n",
     "\n%s: %s=%s, но окно не открылось (нет SDL2, или дисплей недоступен).\n"},
    {Message::output_not_terminal,
     "\n%s: %s=%s, але стандартний ввід або вивід — не термінал.\n",
     "\n%s: %s=%s, но стандартный ввод или вывод — не терминал.\n"},
    {Message::output_dumb_terminal,
     "\n%s: %s=%s, але змінну TERM не задано або вона дорівнює dumb.\n",
     "\n%s: %s=%s, но переменная TERM не задана или равна dumb.\n"},
    {Message::output_no_sequences,
     "\n%s: %s=%s, але консоль не виконує керуючих послідовностей.\n",
     "\n%s: %s=%s, но консоль не выполняет управляющих последовательностей.\n"},
    {Message::output_no_desktop,
     "\n%s: вікно не відкрилося: немає робочого столу.\n",
     "\n%s: окно не открылось: нет рабочего стола.\n"},
    {Message::output_forced_no_desktop,
     "\n%s: %s=%s, але вікно не відкрилося: немає робочого столу.\n",
     "\n%s: %s=%s, но окно не открылось: нет рабочего стола.\n"},
    {Message::graph_not_shown,
     "\n%s: не вдалося показати графік (%s).\n",
     "\n%s: не удалось показать график (%s).\n"},

    {Message::unknown_argument,
     "%s: невідомий аргумент «%s»; довідка: %s --help\n",
     "%s: неизвестный аргумент «%s»; справка: %s --help\n"},

    {Message::step_not_positive,
     "%s: крок h має бути бiльшим за 0, коли a не бiльше за b.\n",
     "%s: шаг h должен быть больше 0, когда a не больше b.\n"},
    {Message::step_too_small,
     "\n\nКрок h замалий: x = %.3f бiльше не зростає, таблицю зупинено.",
     "\n\nШаг h слишком мал: x = %.3f больше не растёт, таблица остановлена."},

    {Message::dimension_typed_too_large,
     "%s: розмірність %d завелика — матриця має не більше %d рядків і %d стовпців; "
     "введіть ще раз.\n",
     "%s: размерность %d слишком велика — в матрице не больше %d строк и %d столбцов; "
     "введите ещё раз.\n"},
    {Message::dimension_read_too_large,
     "%s: розмірність %d завелика — матриця має не більше %d рядків і %d стовпців.\n",
     "%s: размерность %d слишком велика — в матрице не больше %d строк и %d столбцов.\n"},
};

}  // namespace

std::string_view text(Message m) {
  for (const Texts& t : texts)
    if (t.id == m) return language() == Language::russian ? t.russian : t.ukrainian;
  return "%s\n";
}

namespace detail {

std::string quote(std::string_view token) {
  constexpr std::size_t shown = 40;
  // Where the terminal takes UTF-8 the token is taken as it came, so that the one rule below
  // decides what is not UTF-8 in every build: no converter gets to merge or split it first.
  const std::string converted =
      terminal_is_utf8() ? std::string(token) : from_charset(token, terminal_charset());
  // A token must not steer the terminal: control characters (C0, DEL and C1, of which U+009B is
  // taken for CSI) become '?', and so does each maximal ill-formed subpart (the Unicode
  // Standard's recommended practice, which the browser's TextDecoder follows).
  std::string utf8;
  charset::for_each_character(converted, [&](std::string_view bytes, char32_t code, bool well_formed) {
    if (!well_formed || code < 0x20 || (code >= 0x7F && code <= 0x9F)) utf8 += '?';
    else utf8 += bytes;
    return true;
  });
  if (utf8.size() <= shown) return utf8;
  std::size_t cut = shown;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return utf8.substr(0, cut) + "…";
}

}  // namespace detail

std::string shown_value(std::string_view raw) {
  constexpr std::size_t shown = 64;  // characters, an escape counting as the characters it takes
  // Every character shown takes at least one byte of the value: a longer start is never shown.
  const std::string_view head = raw.substr(0, 4 * shown + 4);
  const bool utf8 = detail::terminal_is_utf8();
  const std::string text = utf8 ? std::string(head) : from_charset(head, terminal_charset());
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  std::size_t count = 0;
  bool cut = head.size() < raw.size();
  charset::for_each_character(text, [&](std::string_view bytes, char32_t code, bool well_formed) {
    if (!well_formed) {  // bytes of no character: only where the value is taken as UTF-8
      for (const char b : bytes) {  // each shown, and counted, on its own
        const auto byte = static_cast<unsigned char>(b);
        if (count + 4 > shown) {
          cut = true;
          return false;
        }
        out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        count += 4;
      }
      return true;
    }
    std::string piece;
    if (code < 0x20 || code == 0x7F) {
      piece = {'\\', 'x', hex[code >> 4], hex[code & 15]};
    } else if (code >= 0x80 && code <= 0x9F) {  // C1: U+009B is CSI to a terminal
      piece = {'\\', 'u', '0', '0', hex[code >> 4], hex[code & 15]};
    } else {
      piece = bytes;
    }
    const std::size_t chars = piece.size() > bytes.size() ? piece.size() : 1;
    if (count + chars > shown) {
      cut = true;
      return false;
    }
    out += piece;
    count += chars;
    return true;
  });
  return cut ? out + "…" : out;
}

}  // namespace console
