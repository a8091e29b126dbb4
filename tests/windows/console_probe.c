/* Writes what the process sees of its console into FILE: whether it has one, the input and output
   modes, and the code pages. Given a program, it then runs that program in the same console,
   waits for it, and writes its exit status and the console's modes again. This process takes
   Ctrl-C as handled, so that it outlives the program; a handler, not the ignore flag, which the
   program would inherit.
     console_probe FILE [PROGRAM [ARG...]] */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static void modes(FILE* f) {
  DWORD in = 0, out = 0;
  BOOL has_in = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &in);
  BOOL has_out = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &out);
  fprintf(f, "console=%d in=%d:%lx out=%d:%lx cp=%u ocp=%u\n", GetConsoleWindow() != NULL, has_in,
          in, has_out, out, GetConsoleCP(), GetConsoleOutputCP());
}

static BOOL WINAPI outlive(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* f = fopen(argv[1], "wb");
  if (!f) return 2;
  modes(f);
  if (argc > 2) {
    char line[4096] = "";
    for (int i = 2; i < argc; ++i) {
      if (strlen(line) + strlen(argv[i]) + 4 > sizeof line) return 2;
      strcat(line, i > 2 ? " \"" : "\"");
      strcat(line, argv[i]);
      strcat(line, "\"");
    }
    SetConsoleCtrlHandler(outlive, TRUE);
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) return 2;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    fprintf(f, "status=%lu\n", status);
    modes(f);
  }
  return fclose(f) == 0 ? 0 : 2;
}
