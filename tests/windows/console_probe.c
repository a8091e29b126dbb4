/* Writes what the process sees of its console into FILE: whether it has one, the input and output
   modes, and the code pages. The console tests run it in the console a program runs in.
     console_probe FILE */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* f = fopen(argv[1], "wb");
  if (!f) return 2;
  DWORD in = 0, out = 0;
  BOOL has_in = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &in);
  BOOL has_out = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &out);
  fprintf(f, "console=%d in=%d:%lx out=%d:%lx cp=%u ocp=%u\n", GetConsoleWindow() != NULL, has_in,
          in, has_out, out, GetConsoleCP(), GetConsoleOutputCP());
  return fclose(f) == 0 ? 0 : 2;
}
