// Placeholder until the registry store lands.
#include "platform/platform.h"

namespace tamrisk {
SettingsStore* Win32SettingsStore() { return nullptr; }
}  // namespace tamrisk
