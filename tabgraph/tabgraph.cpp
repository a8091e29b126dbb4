// tabgraph: the table of Y = sin(x)/x on [a, b] with step h.
//
// Reals are single precision; each expression is evaluated in extended precision (long double)
// and rounded when stored, which console::single does. The sine is taken in double precision.
#include <cmath>

#include "console.h"

using ext = long double;

// sin(x)/x, unrounded. At x = 0 the quotient would be 0/0; its limit, 1, is returned instead.
ext F(float x) {
  if (x == 0) return 1;
  return ext(std::sin(double(x))) / x;
}

int main() {
  console::init("tabgraph", console::Language::ukrainian);

  console::print("Програма табулювання функцii Y на промiжку [a,b] з кроком h\n");
  float a = console::ask_real("\nВведiть значення початку промiжку табуляцii: а = ");
  float b = console::ask_real("\nВведiть значення кiнця промiжку табуляцii: b = ");
  float h = console::ask_real("\nВведiть значення кроку табуляцii: h = ");
  // A step that does not move x towards b would make the table endless.
  while (h <= 0 && (a <= b || ext(a) + h <= b)) {
    console::print_error("tabgraph: крок h має бути бiльшим за 0, коли a не бiльше за b.\n");
    h = console::ask_real("\nВведiть значення кроку табуляцii: h = ");
  }

  a = console::single(ext(a) + 0.0000001);  // keeps the table off x = 0 when a is 0 or near it

  float i = a;
  float max = 0;
  int samples = 0;  // table lines, which the marks of the graph follow
  bool stalled = false;
  do {
    float y = console::single(F(i));
    if (std::fabs(ext(y)) > max) max = console::single(std::fabs(ext(y)));
    console::print("\nx = %.3f\t y = %.3f", i, y);
    ++samples;
    float next = console::single(ext(i) + h);
    stalled = next == i && next <= b;  // h is below the rounding step at this x
    i = next;
  } while (i <= b && !stalled);
  if (stalled)
    console::print("\n\nКрок h замалий: x = %.3f бiльше не зростає, таблицю зупинено.", i);

  console::print("\n\nДля виведення графiка функцii натиснiть будь-яку клавiшу...");
  console::wait_key();
  return 0;
}
