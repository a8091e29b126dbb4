/* The floor for matcount: its dialogue in plain C with printf and scanf, writing zad4.res with
   fprintf and replacing it durably, through a temporary file, fsync and rename, as matcount does.
   Like the console's screen clear, it clears only a terminal. */
#include <stdio.h>
#include <unistd.h>

/* " Елементів невід'ємних під головною діагоналлю:" in code page 1125. */
static const char result_cp1125[] =
    "\x20\x85\xab\xa5\xac\xa5\xad\xe2\xf7\xa2\x20\xad\xa5\xa2\xf7\xa4\x27\xf5\xac\xad\xa8\xe5"
    "\x20\xaf\xf7\xa4\x20\xa3\xae\xab\xae\xa2\xad\xae\xee\x20\xa4\xf7\xa0\xa3\xae\xad\xa0\xab"
    "\xab\xee\x3a";

static void clrscr(void) {
  if (isatty(1)) fputs("\x1b[H\x1b[2J", stdout);
}

/* The key wait, a function of its own so that a profile can be cut where the dialogue waits. */
__attribute__((noinline)) static void wait_key(void) {
  fflush(stdout);
  getchar();
}

int main(void) {
  short A[20][20];
  int a, w = 0, y = 0, v;
  clrscr();
  printf("\nЗавдання №4: Кількість невід'ємних елементів в квадратній матриці\n");
  printf("\n Ввести значення Х з клавіатури(1) або з файлу zad4.dat(2):");
  if (scanf("%d", &a) != 1) return 1;
  if (a == 1) {
    printf("\n Введіть розмірність матриці:");
    if (scanf("%d", &w) != 1 || w > 20) return 1;
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < w; ++j) {
        clrscr();
        printf("\n Введіть[%d][%d] елемент матриці:", i + 1, j + 1);
        if (scanf("%d", &v) != 1) return 1;
        A[i][j] = (short)v;
      }
    clrscr();
  } else {
    FILE* fp = fopen("zad4.dat", "r");
    if (!fp) {
      printf("\n Не можливо відкрити файл, бо його нема");
      w = -1;
    } else {
      if (fscanf(fp, "%d", &w) != 1 || w > 20) return 1;
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j) {
          if (fscanf(fp, "%d", &v) != 1) return 1;
          A[i][j] = (short)v;
        }
      fclose(fp);
    }
  }
  if (w >= 0) {
    printf("\n Mатриця має такий вигляд:\n");
    for (int i = 0; i < w; ++i) {
      printf("\n ");
      for (int j = 0; j < w; ++j) printf("%d ", A[i][j]);
    }
    for (int i = 1; i < w; ++i)
      for (int j = 0; j < i; ++j)
        if (A[i][j] >= 0) ++y;
    printf("\n Елементів невід'ємних під головною діагоналлю:%d", y);
    /* Replaced whole and durable before it is reported written, as matcount does it: the same
       bytes into a temporary file, fsync, then the rename over the old one. */
    FILE* fp = fopen("zad4.res.tmp", "w");
    if (!fp) return 1;
    fprintf(fp, "\r\n%s%d", result_cp1125, y);
    if (fflush(fp) != 0 || fsync(fileno(fp)) != 0) return 1;
    if (fclose(fp) != 0 || rename("zad4.res.tmp", "zad4.res") != 0) return 1;
    printf("\n Результат в файлі zad4.res ");
  }
  printf("\nНатисніть будь-яку клавішу для завершення \n ");
  wait_key();
  clrscr();
  return 0;
}
