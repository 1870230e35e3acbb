// The Win32 profile reader: the system's own private-profile function, whose rules the POSIX
// reader copies.
#include <windows.h>

#include "platform/platform.h"

namespace tamrisk {

namespace {

class Win32Profile : public ProfileReader {
 public:
  uint32_t GetString(const char* section, const char* key, const char* default_text, char* out,
                     uint32_t size, const char* path) override {
    return GetPrivateProfileStringA(section, key, default_text, out, size, path);
  }
};

}  // namespace

// Never destroyed, like the other platform objects.
ProfileReader* Win32ProfileReader() {
  static Win32Profile* reader = new Win32Profile;
  return reader;
}

}  // namespace tamrisk
