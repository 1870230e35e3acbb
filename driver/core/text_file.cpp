#include "core/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tamrisk {

bool WriteTextMode(FileHandle file, const void* data, size_t count) {
  if (file <= 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint8_t* const end = p + count;
  // Translated in pieces through a fixed buffer: nothing is allocated, whatever the length. A
  // whole capture chunk fits even when every byte is a line feed, so it costs one write. The runs
  // between line feeds are found and copied whole (memchr, memcpy), not byte by byte: a capture
  // passes megabytes through here.
  uint8_t out[2 * 4096];
  size_t used = 0;
  auto flush = [&]() {
    const bool ok = used == 0 || ActivePlatform().files->Append(file, out, used);
    used = 0;
    return ok;  // nothing after a gap
  };
  while (p < end) {
    const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', end - p));
    const uint8_t* const run_end = lf != nullptr ? lf : end;
    while (p < run_end) {
      if (used == sizeof(out) && !flush()) return false;
      const size_t take = std::min(static_cast<size_t>(run_end - p), sizeof(out) - used);
      std::memcpy(out + used, p, take);
      used += take;
      p += take;
    }
    if (lf == nullptr) break;
    if (used + 2 > sizeof(out) && !flush()) return false;
    out[used++] = '\r';
    out[used++] = '\n';
    ++p;
  }
  return flush();
}

}  // namespace tamrisk
