// The simulated printer's state file loader on any file. It never crashes nor reads outside the
// text, and it loads only what it would have written: a memory it accepts saves as a file that it
// loads again, of today's format, to the same memory (saved again, the same text), and a file of
// today's format that holds its lines in the order they are written is written back as it was.
//
// Input: a byte of switches (bit 0: the checksum line, when there is one, is made to match the
// text before it, so that the lines beyond reach the reader), then the file.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiscal/memory_file.h"

namespace {

void Check(bool ok, const char* what, const std::string& detail = std::string()) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_sim_state: %s %s\n", what, detail.c_str());
    std::abort();
  }
}

// CRC-32 (reflected, polynomial 0xEDB88320), as the file's checksum line carries it.
uint32_t Crc32(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : text) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

void MendChecksum(std::string* text) {
  const size_t line = text->rfind("\nchecksum ");
  if (line == std::string::npos) return;
  const size_t start = line + 1;
  const size_t end = text->find('\n', start);
  char value[24];
  std::snprintf(value, sizeof value, "checksum %08x",
                static_cast<unsigned>(Crc32(text->substr(0, start))));
  text->replace(start, (end == std::string::npos ? text->size() : end) - start, value);
}

// The file's lines without the checksum's, each text token (after '=') with its %XX undone; with
// keys_only, the first word of each line alone.
std::string Canonical(const std::string& file, bool keys_only) {
  std::string out;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 9, "checksum ") == 0) continue;
    if (keys_only) {
      out += line.substr(0, line.find(' ')) + "\n";
      continue;
    }
    size_t word = 0;
    while (word <= line.size()) {
      size_t space = line.find(' ', word);
      if (space == std::string::npos) space = line.size();
      std::string token = line.substr(word, space - word);
      if (!token.empty() && token[0] == '=') {
        std::string text = "=";
        for (size_t i = 1; i < token.size(); ++i) {
          if (token[i] == '%' && i + 2 < token.size() &&
              std::isxdigit(static_cast<unsigned char>(token[i + 1])) &&
              std::isxdigit(static_cast<unsigned char>(token[i + 2]))) {
            text.push_back(static_cast<char>(std::stoi(token.substr(i + 1, 2), nullptr, 16)));
            i += 2;
          } else {
            text.push_back(token[i]);
          }
        }
        token = text;
      }
      out += token + " ";
      word = space + 1;
    }
    out += "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) MendChecksum(&text);

  ecfsim::FiscalMemory memory;
  std::string error;
  bool old_format = false;
  if (!ecfsim::LoadMemory(text, &memory, &error, &old_format)) {
    Check(!error.empty(), "a file refused without a reason");
    return 0;
  }
  const std::string saved = ecfsim::SaveMemory(memory);
  ecfsim::FiscalMemory again;
  bool again_old = true;
  Check(ecfsim::LoadMemory(saved, &again, &error, &again_old),
        "a memory loaded saves as a file that does not load:", error);
  Check(!again_old, "a memory saves in an old format");
  Check(ecfsim::SaveMemory(again) == saved, "a memory saved and loaded saves otherwise");
  if (!old_format) {
    // Today's format with its lines in the writer's order reads as what the writer writes: the
    // same lines and numbers, the same texts (a text's bytes may be spelled as themselves or as
    // %XX), whatever the checksum.
    if (Canonical(text, true) == Canonical(saved, true)) {
      Check(Canonical(text, false) == Canonical(saved, false),
            "a file loads that the writer never wrote");
    }
  }
  return 0;
}
