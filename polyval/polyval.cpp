// polyval: the value of a fixed fifth-degree polynomial at two points read from the keyboard or
// from input.txt, printed with as many decimals as the user asks for.
#include <cstdint>
#include <optional>
#include <string_view>

#include "console.h"

// P(x) = x^5 - 2.22x^4 + 3.33x^3 - 4.44x^2 + 5.55x - 6.66 by Horner's rule, in this order.
// The coefficients are doubles, every step is held in extended precision and only the value
// is rounded to single (an overflow of that rounding faults here).
float F(float x) {
  return console::single(
      ((((console::ext(x) - 2.22) * x + 3.33) * x - 4.44) * x + 5.55) * x - 6.66);
}

// What --help shows.
constexpr std::string_view help =
    "Использование: polyval [--help | --version]\n"
    "\n"
    "Вычисляет полином x^5 - 2,22x^4 + 3,33x^3 - 4,44x^2 + 5,55x - 6,66\n"
    "в двух точках X1 и X2. Спрашивает, сколько знаков после запятой выводить,\n"
    "и откуда взять точки: из файла input.txt в текущей папке (1; два числа\n"
    "через пробел или с новой строки) или с клавиатуры (2).\n"
    "\n"
    "  --help     показать эту справку и завершить работу\n"
    "  --version  показать название и версию программы и завершить работу\n"
    "\n"
    "Коды завершения:\n"
    "  0  оба значения выведены\n"
    "  1  ввод закончился; input.txt не открывается, в нём меньше двух чисел\n"
    "     или не число; не удалось записать вывод\n"
    "  2  неизвестный аргумент\n"
    "  3  арифметическая ошибка (Floating point error), например в точке 1e30\n";

int main(int argc, char** argv) {
  console::init("polyval", console::Language::russian);
  console::handle_options(argc, argv, help);

  // The X of the title, of "X1=" and "X2=" and of the result lines is Latin; the Х of the
  // source question and of the keyboard prompts is Cyrillic.
  console::print("\n\n***Программа вычисления значения функции полинома в заданной точке X***\n\n");
  const std::int16_t n = console::ask_int("Сколько знаков после запятой выводить на экран?  ");
  const std::int16_t v =
      console::ask_int("\nВвести значение Х: \n 1) из файла; \n 2) с клавиатуры?\n");

  float x1 = 0;
  float x2 = 0;
  if (v == 1) {
    console::InFile infile("input.txt");
    if (!infile.is_open()) console::exit_with(1, "Нельзя открыть файл.\n" + infile.error());
    // Both points must be there: a result from a point never read would be meaningless.
    const std::optional<float> r1 = infile.read_real();
    const std::optional<float> r2 = r1 ? infile.read_real() : std::nullopt;
    if (!r2) console::exit_with(1, infile.error());
    x1 = *r1;
    x2 = *r2;
  } else {
    console::print("Введите значение Х1\n");
    x1 = console::ask_real("\nX1=");
    console::print("Введите значение Х2\n");
    x2 = console::ask_real("\nX2=");
  }

  const float y1 = F(x1);
  const float y2 = F(x2);

  console::print("\nЗначение полинома в точке X1=%1.3f равно: ", x1);
  console::print("%.*f\n", n, y1);
  console::print("\nЗначение полинома в точке X2=%1.3f равно: ", x2);
  console::print("%.*f\n", n, y2);

  console::print("\nНажмите любую клавишу...");
  console::wait_key();
  return 0;
}
