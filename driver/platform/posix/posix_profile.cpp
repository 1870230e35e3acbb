// Placeholder until the profile reader lands.
#include "platform/posix/posix_platform.h"

namespace tamrisk {
ProfileReader* PosixProfileReader() { return nullptr; }
}  // namespace tamrisk
