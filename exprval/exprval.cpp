// exprval: the value of a fixed trigonometric expression, printed with as many decimals as the
// user asks for.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "console.h"

// Pi to seven decimals, as the exercise takes it.
constexpr double PI = 3.1415926;

using console::ext;

// What --help shows.
constexpr std::string_view help =
    "Использование: exprval [--help | --version]\n"
    "\n"
    "Вычисляет F(x) = ctg(3a + x) / sqrt(1 + sin^2(x + 1,5 pi)) при x = 1,2876\n"
    "и a = pi/3 и выводит значение с заданным числом знаков после запятой.\n"
    "Файлов не читает и не пишет.\n"
    "\n"
    "  --help     показать эту справку и завершить работу\n"
    "  --version  показать название и версию программы и завершить работу\n"
    "\n"
    "Коды завершения:\n"
    "  0  значение выведено\n"
    "  1  ввод закончился; не удалось записать вывод\n"
    "  2  неизвестный аргумент\n";

int main(int argc, char** argv) {
  console::init("exprval", console::Language::russian);
  console::handle_options(argc, argv, help);

  console::print("\n**********Программа вычисления значения функции F(x)*********");

  // Both operands are constants, so the compiler evaluates the whole expression, rounding as the
  // run would (a constant cannot overflow): the maths library is then not even loaded.
  const float x = 1.2876f;
  const float a = static_cast<float>(ext(PI) / 3.0f);

  const std::int16_t epsilon =
      console::ask_int("\nСколько знаков после запятой вывести на экран     ");

  // ctg(3a + x) / sqrt(1 + sin^2(x + 1.5 pi)): sums, products and quotients in extended
  // precision, the arguments of sin, cos and sqrt rounded to double as those functions take them.
  const ext u = x + 1.5f * ext(PI);
  const ext s =
      std::sqrt(static_cast<double>(ext(std::sin(static_cast<double>(u))) *
                                        std::sin(static_cast<double>(u)) +
                                    1));
  const ext t = 3.0f * ext(a) + x;
  const float y = console::single(ext(std::cos(static_cast<double>(t))) /
                                  std::sin(static_cast<double>(t)) / s);

  console::print("%.*f\n", epsilon, y);

  console::print("\n Нажмите любую клавишу");
  console::wait_key();
  return 0;
}
