#include <cstdio>
#include <string>

#include "cli/output.h"

namespace velmora {

const char kCliProgram[] = "velmora";
// The runtime name (libtamrisk.so.4): all a machine with the library installed, or a folder with
// the library shipped beside the program, is sure to have; the unversioned name is only the
// development link.
const char kCliLibrary[] = TAMRISK_RUNTIME_LIBRARY;

namespace {

// Unicode code points of the Windows-1252 bytes 0x80 to 0x9F (0 where the code page has none);
// the bytes from 0xA0 up are the same code points as Latin-1.
const unsigned short kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

// Linux terminals read UTF-8.
void WriteMessage(const char* ansi_text) {
  std::string out;
  for (const char* p = ansi_text; *p != '\0'; ++p) {
    const unsigned byte = static_cast<unsigned char>(*p);
    unsigned code = byte;
    if (byte >= 0x80 && byte < 0xA0)
      code = kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : '?';
    AppendUtf8(code, &out);
  }
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace velmora
