#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/output.h"

namespace velmora {

// Velmora.exe is the window; Windows file names ignore case, so the command line is velmorac.exe.
const char kCliProgram[] = "velmorac";
const char kCliLibrary[] = "Tamrisk.dll";

// A console window shows the OEM code page; a file or pipe gets the ANSI text as it is, as every
// other ANSI program of the system writes it.
void WriteMessage(const char* ansi_text) {
  std::string out(ansi_text);
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    CharToOemBuffA(out.c_str(), &out[0], static_cast<DWORD>(out.size()));
  }
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace velmora
