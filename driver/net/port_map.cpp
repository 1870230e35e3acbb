#include "net/port_map.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace tamrisk {

MapLookup LookUpPortMap(const char* device, char* out, size_t size, PortTarget* target,
                        const char** why) {
  out[0] = '\0';
  SettingsStore* store = ActivePlatform().settings;
  // An empty name would read the key's default value; it maps nothing.
  if (store == nullptr || device == nullptr || device[0] == '\0') return MapLookup::kNotMapped;
  SettingsKey key = 0;
  if (store->OpenKeyForReading(kPortMapKey, &key) != 0) return MapLookup::kNotMapped;
  uint32_t bytes = static_cast<uint32_t>(size);
  const long code = store->QueryValue(key, device, out, &bytes);
  // An entry too long is read once more, into a larger buffer, for its start: the trace then shows
  // which entry it is.
  char longer[2048];
  uint32_t longer_bytes = sizeof(longer);
  const bool start_read =
      code == kSettingsMoreData && store->QueryValue(key, device, longer, &longer_bytes) == 0;
  store->CloseKey(key);
  if (code == kSettingsNotFound) return MapLookup::kNotMapped;
  if (code != 0) {
    out[0] = '\0';
    if (start_read && size > 48) {
      longer[longer_bytes < sizeof(longer) ? longer_bytes : sizeof(longer) - 1] = '\0';
      std::snprintf(out, size, "%.40s...", longer);
    }
    *why = code == kSettingsMoreData ? "entrada longa demais" : "entrada ilegivel";
    return MapLookup::kBad;
  }
  // The registry may hold a value without its zero: end it within the buffer. One that fills the
  // buffer without a zero has no room for it: taking it would drop its last character.
  if (bytes >= size && std::memchr(out, '\0', size) == nullptr) {
    char start[41] = {};
    if (size > 48) std::memcpy(start, out, sizeof(start) - 1);
    out[0] = '\0';
    if (size > 48) std::snprintf(out, size, "%s...", start);
    *why = "entrada longa demais";
    return MapLookup::kBad;
  }
  out[bytes < size ? bytes : size - 1] = '\0';
  return ParsePortTarget(out, target, why) ? MapLookup::kMapped : MapLookup::kBad;
}

}  // namespace tamrisk
