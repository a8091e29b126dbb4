// Start-up of a program's console: its name, its language and the messages the console writes.
#include <cstdlib>
#include <string>

#include "internal.h"

namespace console {
namespace {

const char* name = "program";
Language lang = Language::ukrainian;

// Standard output still buffered when main returns or exit() is called goes out here.
void flush_at_exit() { flush(); }

struct Texts {
  detail::Message id;
  std::string_view ukrainian, russian;
};

constexpr Texts texts[] = {
    {detail::Message::bad_int,
     "%s: «%s» — не ціле число від -32768 до 32767; введіть ще раз.\n",
     "%s: «%s» — не целое число от -32768 до 32767; введите ещё раз.\n"},
    {detail::Message::bad_real,
     "%s: «%s» — не дійсне число (наприклад 0.5, -1,25 або 3e-2); введіть ще раз.\n",
     "%s: «%s» — не действительное число (например 0.5, -1,25 или 3e-2); введите ещё раз.\n"},
    {detail::Message::end_of_input,
     "\n%s: введення закінчилося, а очікувалося число.\n",
     "\n%s: ввод закончился, а ожидалось число.\n"},
    {detail::Message::file_bad_int,
     "%s: «%s» — не ціле число від -32768 до 32767.\n",
     "%s: «%s» — не целое число от -32768 до 32767.\n"},
    {detail::Message::file_bad_real,
     "%s: «%s» — не дійсне число.\n",
     "%s: «%s» — не действительное число.\n"},
    {detail::Message::file_short,
     "%s: файл закінчився раніше, ніж усі числа.\n",
     "%s: файл закончился раньше, чем все числа.\n"},
    {detail::Message::file_unreadable,
     "%s: не вдалося прочитати файл (%s).\n",
     "%s: не удалось прочитать файл (%s).\n"},
    {detail::Message::file_unwritable,
     "%s: не вдалося записати файл (%s).\n",
     "%s: не удалось записать файл (%s).\n"},
    {detail::Message::output_failed,
     "%s: не вдалося записати вивід (%s).\n",
     "%s: не удалось записать вывод (%s).\n"},
};

}  // namespace

void init(const char* program, Language language) {
  name = program;
  lang = language;
  terminal_charset();
  std::atexit(flush_at_exit);
  enable_fp_faults();
}

const char* program_name() { return name; }
Language language() { return lang; }

namespace detail {

std::string_view text(Message m) {
  for (const Texts& t : texts)
    if (t.id == m) return lang == Language::russian ? t.russian : t.ukrainian;
  return "%s\n";
}

std::string quote(std::string_view token) {
  constexpr std::size_t shown = 40;
  std::string utf8 = from_charset(token, terminal_charset());
  for (char& c : utf8)  // a token must not steer the terminal
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (utf8.size() <= shown) return utf8;
  std::size_t cut = shown;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return utf8.substr(0, cut) + "…";
}

}  // namespace detail
}  // namespace console
