/* The floor for polyval: its dialogue and arithmetic in plain C with printf and scanf. */
#include <stdio.h>

static float F(float x) {
  return (float)(((((x - 2.22L) * x + 3.33L) * x - 4.44L) * x + 5.55L) * x - 6.66L);
}

/* The key wait, a function of its own so that a profile can be cut where the dialogue waits. */
__attribute__((noinline)) static void wait_key(void) {
  fflush(stdout);
  getchar();
}

int main(void) {
  int n, v;
  float x1, x2;
  FILE* infile = NULL;
  printf("\n\n***Программа вычисления значения функции полинома в заданной точке X***\n\n");
  printf("Сколько знаков после запятой выводить на экран?  ");
  if (scanf("%d", &n) != 1) return 1;
  printf("\nВвести значение Х: \n 1) из файла; \n 2) с клавиатуры?\n");
  if (scanf("%d", &v) != 1) return 1;
  if (v == 1) {
    infile = fopen("input.txt", "r");
    if (!infile) {
      fprintf(stderr, "Нельзя открыть файл.\n");
      return 1;
    }
    if (fscanf(infile, "%f %f", &x1, &x2) != 2) return 1;
  } else {
    printf("Введите значение Х1\n");
    printf("\nX1=");
    if (scanf("%f", &x1) != 1) return 1;
    printf("Введите значение Х2\n");
    printf("\nX2=");
    if (scanf("%f", &x2) != 1) return 1;
  }
  float y1 = F(x1), y2 = F(x2);
  printf("\nЗначение полинома в точке X1=%1.3f равно: ", x1);
  printf("%.*f\n", n, y1);
  printf("\nЗначение полинома в точке X2=%1.3f равно: ", x2);
  printf("%.*f\n", n, y2);
  printf("\nНажмите любую клавишу...");
  wait_key();
  if (infile) fclose(infile);
  return 0;
}
