#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "os/console.h"
#include "os/win32/win32_text.h"

namespace ecfsim {

namespace {

// A console takes UTF-16 whatever its code page; a file or a pipe takes UTF-8 with the system's
// line ends, as a text file of this system is written.
void Write(DWORD which, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  static SRWLOCK one_at_a_time = SRWLOCK_INIT;  // each message whole, from any thread
  AcquireSRWLockExclusive(&one_at_a_time);
  DWORD mode = 0;
  DWORD done = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
  } else {
    std::string bytes;
    for (char c : text) {
      if (c == '\n') bytes.push_back('\r');
      bytes.push_back(c);
    }
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
  ReleaseSRWLockExclusive(&one_at_a_time);
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(Utf8(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  return out;
}

bool TerminalTakesUtf8() { return true; }

void WriteOut(const std::string& text) { Write(STD_OUTPUT_HANDLE, text); }

void WriteError(const std::string& text) { Write(STD_ERROR_HANDLE, text); }

void Notice(const std::string& text) { WriteError("ecfsim: " + text + "\n"); }

}  // namespace ecfsim
