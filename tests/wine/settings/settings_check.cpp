// Drives the registry store below HKEY_LOCAL_MACHINE\Software in two runs of a fresh machine:
//   settings_check create   the keys are new, the value is missing, then stored and read back
//   settings_check reopen   the keys exist, the value of the first run is there; stores "1"
// Prints one line per check; exit 0 when all hold.
#include <cstdio>
#include <cstring>
#include <string>

#include "loaded_arch.h"
#include "platform/platform.h"

namespace tamrisk {
SettingsStore* Win32SettingsStore();
}

namespace {

using tamrisk::SettingsKey;

// The chain of keys created below Software, one name per level. kLevels must match its element
// count, since the loop below reads kPath[0] to kPath[kLevels - 1].
const char* const kPath[] = {"Tamrisk Test", "Group B", "V1"};
constexpr int kLevels = 3;

// Counted by Check across every step. The final PASS line and the exit code 0 both need it to stay
// zero.
int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// Status codes are compared as numbers, and both appear in the line, e.g. "create V1: 5 (want 0)".
void CheckCode(long got, long want, const std::string& what) {
  Check(got == want, what + ": " + std::to_string(got) + " (want " + std::to_string(want) + ")");
}

// Carriage returns and line ends are shown as escapes, so a message text ending in "\r\n" still
// prints on one line.
std::string Printable(const char* text) {
  std::string out;
  for (; *text != '\0'; ++text) {
    if (*text == '\r') {
      out += "\\r";
    } else if (*text == '\n') {
      out += "\\n";
    } else {
      out += *text;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "create" && mode != "reopen") {
    std::fprintf(stderr, "usage: settings_check create|reopen\n");
    return 2;
  }
  if (tamrisk_report_arch(nullptr, "program") != 0) return 1;
  const bool first = mode == "create";
  tamrisk::SettingsStore* store = tamrisk::Win32SettingsStore();

  // keys[0] holds Software and keys[i] the key named kPath[i - 1]. Zero-initialised, so a key that
  // failed to open stays 0 and ends the run early.
  SettingsKey keys[kLevels + 1] = {};
  CheckCode(store->OpenSoftware(&keys[0]), 0, "open Software");
  if (keys[0] == 0) return 1;
  for (int level = 0; level < kLevels; ++level) {
    // This starts as the opposite of the expected answer, so the check passes only if CreateKey
    // really reports new or existing.
    bool created = !first;
    CheckCode(store->CreateKey(keys[level], kPath[level], &keys[level + 1], &created), 0,
              std::string("create ") + kPath[level]);
    Check(created == first, std::string(kPath[level]) + (first ? " is new" : " exists"));
    if (keys[level + 1] == 0) return 1;
  }
  const SettingsKey key = keys[kLevels];

  // Ten bytes hold "0" and its zero, giving size 2. They are one short for "0123456789" plus its
  // zero, which is why the size needed reads 11.
  char buffer[10];
  uint32_t size = sizeof(buffer);
  if (first) {
    CheckCode(store->QueryValue(key, "Gerar Log", buffer, &size), 2, "read a missing value");
    char text[512];
    const bool has_text = store->MessageText(2, text, sizeof(text));
    const size_t length = has_text ? std::strlen(text) : 0;
    Check(has_text && length > 1 && text[length - 1] == '\n',
          "message text of 2 ends in a line end: \"" + Printable(has_text ? text : "") + "\"");

    CheckCode(store->SetValue(key, "Gerar Log", "0"), 0, "store \"0\"");
    // QueryValue overwrites size with the byte count, so size is reset to the buffer's capacity
    // before each read.
    size = sizeof(buffer);
    CheckCode(store->QueryValue(key, "Gerar Log", buffer, &size), 0, "read it back");
    Check(size == 2 && std::strcmp(buffer, "0") == 0,
          "read \"0\" with its zero, size " + std::to_string(size));

    CheckCode(store->SetValue(key, "Long", "0123456789"), 0, "store ten characters");
    size = sizeof(buffer);
    CheckCode(store->QueryValue(key, "Long", buffer, &size), 234, "read them into ten bytes");
    Check(size == 11, "size needed " + std::to_string(size));
  } else {
    CheckCode(store->QueryValue(key, "Gerar Log", buffer, &size), 0, "read the first run's value");
    Check(size == 2 && std::strcmp(buffer, "0") == 0, "it is \"0\"");
    CheckCode(store->SetValue(key, "Gerar Log", "1"), 0, "store \"1\"");
  }

  // Keys are closed from the deepest, V1, back up to Software; the root is closed after them.
  for (int level = kLevels; level >= 0; --level) {
    CheckCode(store->CloseKey(keys[level]), 0, "close key " + std::to_string(level));
  }
  CheckCode(store->CloseRoot(), 0, "close HKEY_LOCAL_MACHINE");
  std::printf("%s\n", failures == 0 ? "PASS" : "FAILED");
  return failures == 0 ? 0 : 1;
}
