#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "os/console.h"

namespace ecfsim {

namespace {

void Write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool TerminalTakesUtf8() {
  // Only the character set is taken from the environment: numbers and messages stay as they are.
  static const bool utf8 = [] {
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
  }();
  return utf8;
}

void WriteOut(const std::string& text) { Write(stdout, text); }

void WriteError(const std::string& text) { Write(stderr, text); }

void Notice(const std::string& text) { WriteError("ecfsim: " + text + "\n"); }

}  // namespace ecfsim
