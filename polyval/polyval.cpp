// polyval: the value of a fixed fifth-degree polynomial at two points read from the keyboard or
// from input.txt, printed with as many decimals as the user asks for.
#include <cstdint>
#include <optional>

#include "console.h"

// P(x) = x^5 - 2.22x^4 + 3.33x^3 - 4.44x^2 + 5.55x - 6.66 by Horner's rule, in this order.
// The coefficients are doubles, every step is held in extended precision and only the value
// is rounded to single (an overflow of that rounding faults here).
float F(float x) {
  return console::single(
      ((((static_cast<long double>(x) - 2.22) * x + 3.33) * x - 4.44) * x + 5.55) * x - 6.66);
}

int main() {
  console::init("polyval", console::Language::russian);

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
