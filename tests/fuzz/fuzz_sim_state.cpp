// The simulated printer's state file loader on any file. It never crashes nor reads outside the
// text, and it loads only what it would have written: a memory it accepts saves as a file that it
// loads again, of today's format, to the same memory (saved again, the same text). (A number may
// be spelled otherwise than the writer spells it, "04" for a flag that is set: the same value.)
//
// Input: a byte of switches (bit 0: the checksum line, when there is one, is made to match the
// text before it, so that the lines beyond reach the reader), then the file.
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
  return 0;
}
