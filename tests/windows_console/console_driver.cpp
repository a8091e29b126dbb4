// console_driver: runs a Windows console program in the console it has itself, plays a script of
// typed keys, waits and Ctrl-C against it, and reports how the program ended, whether it left
// the console's input modes as they were, and what the console window shows.
//
//   console_driver [--code-page N] [--stdin FILE] [--stdout FILE] [--screen FILE]
//                  [--step STEP]... PROGRAM [ARGS...]
//
// --code-page sets the console's output code page before the program starts. --stdin and
// --stdout give the program a file in place of the console. --screen writes the console's text
// (UTF-8, one line a row, trailing blanks cut) after the program ended. Steps, in order:
//   type:TEXT    keys typed into the console, \r standing for Enter
//   key:TEXT     the same
//   wait:TEXT    until the console shows TEXT (UTF-8), at most 30 seconds
//   ctrl-c       Ctrl-C, as the user presses it
// Standard output gets "status N" and "modes kept" or "modes changed X -> Y". Exits 0 unless
// the driver itself failed (2) or a wait ran out (3).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// "\r" in a step's text is Enter.
std::wstring unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'r') {
      out += '\r';
      ++i;
    } else {
      out += s[i];
    }
  }
  return wide(out);
}

HANDLE open_console(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     OPEN_EXISTING, 0, nullptr);
}

HANDLE open_file(const std::string& name, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(wide(name).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void type_keys(HANDLE in, const std::wstring& text) {
  std::vector<INPUT_RECORD> records;
  for (wchar_t c : text) {
    for (int down = 1; down >= 0; --down) {
      INPUT_RECORD r{};
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent.bKeyDown = down;
      r.Event.KeyEvent.wRepeatCount = 1;
      r.Event.KeyEvent.uChar.UnicodeChar = c;
      r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : static_cast<WORD>(VkKeyScanW(c) & 0xFF);
      records.push_back(r);
    }
  }
  DWORD written = 0;
  WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written);
}

// The console's rows, trailing blanks cut.
std::vector<std::wstring> screen_rows(HANDLE out) {
  std::vector<std::wstring> rows;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return rows;
  const SHORT width = info.dwSize.X;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(width), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(width), COORD{0, y}, &got);
    row.resize(got);
    while (!row.empty() && row.back() == L' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

bool shows(HANDLE out, const std::wstring& text) {
  std::wstring all;
  for (const std::wstring& row : screen_rows(out)) all += row + L"\n";
  return all.find(text) != std::wstring::npos;
}

// The driver outlives the Ctrl-C it sends.
BOOL WINAPI ignore_event(DWORD) { return TRUE; }

}  // namespace

int main() {
  // The arguments as typed: the Cyrillic of a wait does not survive the ANSI code page.
  int argc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int k = 0; k < argc; ++k) args.push_back(utf8(wargv[k]));
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::string stdin_file, stdout_file, screen_file;
  std::vector<std::string> steps;
  UINT code_page = 0;
  int arg = 1;
  for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
    const std::string option = argv[arg], value = argv[arg + 1];
    if (option == "--code-page") code_page = static_cast<UINT>(std::stoul(value));
    else if (option == "--stdin") stdin_file = value;
    else if (option == "--stdout") stdout_file = value;
    else if (option == "--screen") screen_file = value;
    else if (option == "--step") steps.push_back(value);
    else {
      std::fprintf(stderr, "console_driver: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (arg >= argc) {
    std::fprintf(stderr, "console_driver: no program\n");
    return 2;
  }
  std::wstring command;
  for (int k = arg; k < argc; ++k) command += (k > arg ? L" \"" : L"\"") + wide(argv[k]) + L"\"";

  const HANDLE in = open_console(L"CONIN$");
  const HANDLE out = open_console(L"CONOUT$");
  DWORD mode_before = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode_before)) {
    std::fprintf(stderr, "console_driver: no console\n");
    return 2;
  }
  if (code_page != 0 && !SetConsoleOutputCP(code_page)) {
    std::fprintf(stderr, "console_driver: code page %u cannot be set\n", code_page);
    return 2;
  }
  SetConsoleCtrlHandler(ignore_event, TRUE);
  FlushConsoleInputBuffer(in);

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = stdin_file.empty() ? in : open_file(stdin_file, false);
  start.hStdOutput = stdout_file.empty() ? out : open_file(stdout_file, true);
  start.hStdError = out;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    std::fprintf(stderr, "console_driver: cannot start the program (%lu)\n", GetLastError());
    return 2;
  }

  int result = 0;
  for (const std::string& step : steps) {
    if (step.rfind("type:", 0) == 0 || step.rfind("key:", 0) == 0) {
      type_keys(in, unescape(step.substr(step.find(':') + 1)));
    } else if (step.rfind("wait:", 0) == 0) {
      const std::wstring text = wide(step.substr(5));
      int waited = 0;
      while (!shows(out, text) && waited < 30000 && WaitForSingleObject(child.hProcess, 50) == WAIT_TIMEOUT) waited += 50;
      if (!shows(out, text)) {
        std::fprintf(stderr, "console_driver: the console never showed \"%s\"\n", step.substr(5).c_str());
        result = 3;
        break;
      }
      Sleep(200);  // the program goes on from the text to its read
    } else if (step == "ctrl-c") {
      GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else {
      std::fprintf(stderr, "console_driver: unknown step %s\n", step.c_str());
      result = 2;
      break;
    }
  }
  if (result != 0) TerminateProcess(child.hProcess, 99);
  WaitForSingleObject(child.hProcess, 30000);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  DWORD mode_after = 0;
  GetConsoleMode(in, &mode_after);

  std::printf("status %lu\n", status);
  if (mode_after == mode_before) std::printf("modes kept\n");
  else std::printf("modes changed %lx -> %lx\n", mode_before, mode_after);
  if (!screen_file.empty()) {
    std::string text;
    for (const std::wstring& row : screen_rows(out)) text += utf8(row) + "\n";
    const HANDLE f = open_file(screen_file, true);
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
  }
  return result;
}
