// Runs the profile cases against the Windows reader of the driver (the system's private-profile
// function), each case in a file of its own in the current directory.
//
//   tamrisk_profile_check           one PASS or FAIL line per case; exit code 0 when all passed
//   tamrisk_profile_check --print   the rows of the table as this system answers them
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loaded_arch.h"
#include "platform/platform.h"
#include "profile_cases.h"

namespace tamrisk {
ProfileReader* Win32ProfileReader();
}

namespace {

using tamrisk::profile_cases::kCases;
using tamrisk::profile_cases::kFill;
using tamrisk::profile_cases::kGuard;
using tamrisk::profile_cases::ProfileCase;

// A C string literal of the bytes; a digit after an escape starts a new literal.
std::string Literal(const char* text, size_t size) {
  std::string out = "\"";
  for (size_t i = 0; i < size; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool escaped = true;
    char hex[8];
    switch (c) {
      case 0: out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
          escaped = false;
        } else {
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        }
    }
    if (escaped && i + 1 < size && std::strchr("0123456789abcdefABCDEF", text[i + 1]) != nullptr) {
      out += "\" \"";
    }
  }
  return out + "\"";
}

std::string Text(const char* text) {
  return text == nullptr ? "nullptr" : Literal(text, std::strlen(text));
}

bool WriteCaseFile(const char* path, const char* content) {
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD size = static_cast<DWORD>(std::strlen(content)), done = 0;
  bool ok = WriteFile(h, content, size, &done, nullptr) && done == size;
  CloseHandle(h);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  if (!print && tamrisk_report_arch(nullptr, "program") != 0) return 1;
  char dir[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) {
    std::printf("FAIL: no current directory\n");
    return 1;
  }
  int failed = 0, number = 0;
  for (const ProfileCase& c : kCases) {
    // A file of its own for every case: the system may keep the last file it read in memory.
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof path, "%s\\profile_%03d.ini", dir, ++number);
    DeleteFileA(path);
    if (c.content != nullptr && !WriteCaseFile(path, c.content)) {
      std::printf("FAIL %s: cannot write %s\n", c.name, path);
      failed++;
      continue;
    }
    std::vector<char> buffer(c.size + kGuard, kFill);
    uint32_t got = tamrisk::Win32ProfileReader()->GetString(c.section, c.key, c.default_text,
                                                            buffer.data(), c.size, path);
    size_t stored = buffer.size();
    while (stored > 0 && buffer[stored - 1] == kFill) stored--;
    if (print) {
      std::printf("{\"%s\", %s, %s, %s, %s, %u, %u, TAMRISK_BYTES(%s)},\n", c.name,
                  Text(c.content).c_str(), Text(c.section).c_str(), Text(c.key).c_str(),
                  Text(c.default_text).c_str(), c.size, got,
                  Literal(buffer.data(), stored).c_str());
      continue;
    }
    if (got == c.returned && stored == c.stored_size &&
        std::memcmp(buffer.data(), c.stored, stored) == 0) {
      std::printf("PASS %s\n", c.name);
    } else {
      std::printf("FAIL %s: returned %u, stored %s; expected %u, %s\n", c.name, got,
                  Literal(buffer.data(), stored).c_str(), c.returned,
                  Literal(c.stored, c.stored_size).c_str());
      failed++;
    }
  }
  if (!print) std::printf("%d of %d case(s) passed\n", number - failed, number);
  return failed == 0 ? 0 : 1;
}
