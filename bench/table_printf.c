/* The floor for tabgraph's table: the same dialogue and the same arithmetic, written with a bare
   C printf loop. Its output must equal tabgraph's byte for byte. */
#include <math.h>
#include <stdio.h>

static long double F(float x) { return x == 0 ? 1 : (long double)sin((double)x) / x; }

int main(void) {
  float a, b, h, i, max = 0;
  printf("Програма табулювання функцii Y на промiжку [a,b] з кроком h\n");
  printf("\nВведiть значення початку промiжку табуляцii: а = ");
  if (scanf("%f", &a) != 1) return 1;
  printf("\nВведiть значення кiнця промiжку табуляцii: b = ");
  if (scanf("%f", &b) != 1) return 1;
  printf("\nВведiть значення кроку табуляцii: h = ");
  if (scanf("%f", &h) != 1) return 1;
  a = (float)((long double)a + 0.0000001);
  i = a;
  do {
    volatile float y = (float)F(i);
    if (fabsl(y) > max) max = (float)fabsl(y);
    printf("\nx = %.3f\t y = %.3f", i, y);
    i = (float)((long double)i + h);
  } while (i <= b);
  printf("\n\nДля виведення графiка функцii натиснiть будь-яку клавiшу...");
  getchar();
  return max < 0;
}
