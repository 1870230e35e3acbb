// Placeholder until the profile reader lands.
#include "platform/platform.h"

namespace tamrisk {
ProfileReader* Win32ProfileReader() { return nullptr; }
}  // namespace tamrisk
