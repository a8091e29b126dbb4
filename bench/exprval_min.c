/* The floor for exprval: its dialogue and arithmetic in plain C with printf and scanf. */
#include <math.h>
#include <stdio.h>

#define PI 3.1415926

/* The key wait, a function of its own so that a profile can be cut where the dialogue waits. */
__attribute__((noinline)) static void wait_key(void) {
  fflush(stdout);
  getchar();
}

int main(void) {
  int epsilon;
  printf("\n**********Программа вычисления значения функции F(x)*********");
  float x = 1.2876f;
  float a = (float)((long double)PI / 3.0f);
  printf("\nСколько знаков после запятой вывести на экран     ");
  if (scanf("%d", &epsilon) != 1) return 1;
  long double u = x + 1.5f * (long double)PI;
  long double s = sqrt((double)((long double)sin((double)u) * sin((double)u) + 1));
  long double t = 3.0f * (long double)a + x;
  float y = (float)((long double)cos((double)t) / sin((double)t) / s);
  printf("%.*f\n", epsilon, y);
  printf("\n Нажмите любую клавишу");
  wait_key();
  return 0;
}
