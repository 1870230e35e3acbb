#include <langinfo.h>
#include <locale.h>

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
  // The environment's locale is only looked at: the program keeps the C locale, so that the
  // printer's rules (which bytes are letters, digits, control bytes) never depend on it.
  static const bool utf8 = [] {
    const locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (environment == static_cast<locale_t>(0)) return false;
    const char* set = nl_langinfo_l(CODESET, environment);
    const bool is_utf8 = set != nullptr && std::strcmp(set, "UTF-8") == 0;
    freelocale(environment);
    return is_utf8;
  }();
  return utf8;
}

void WriteOut(const std::string& text) { Write(stdout, text); }

void WriteError(const std::string& text) { Write(stderr, text); }

void Notice(const std::string& text) { WriteError("ecfsim: " + text + "\n"); }

}  // namespace ecfsim
