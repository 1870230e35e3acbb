#include "core/text_file.h"

#include <cstdint>

namespace tamrisk {

bool WriteTextMode(FileHandle file, const void* data, size_t count) {
  if (file <= 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Translated in pieces through a fixed buffer: nothing is allocated, whatever the length. A
  // whole capture chunk fits even when every byte is a line feed, so it costs one write.
  uint8_t out[2 * 4096];
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    if (used + 2 > sizeof(out)) {
      if (!ActivePlatform().files->Append(file, out, used)) return false;  // nothing after a gap
      used = 0;
    }
    if (bytes[i] == '\n') out[used++] = '\r';
    out[used++] = bytes[i];
  }
  return used == 0 || ActivePlatform().files->Append(file, out, used);
}

}  // namespace tamrisk
