// Placeholder until the settings file lands.
#include "platform/posix/posix_platform.h"

namespace tamrisk {
SettingsStore* PosixSettingsStore() { return nullptr; }
}  // namespace tamrisk
