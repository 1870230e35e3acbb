/*
 * Holds the process's one Platform record, filled from SystemPlatform on first use;
 * InstallPlatform overwrites it in place.
 */
#include "platform/platform.h"

namespace tamrisk {

namespace {
Platform& Slot() {
  // Function-local static: built on the first call, so it is ready before any other caller uses
  // it.
  static Platform active = SystemPlatform();
  return active;
}
}  // namespace

Platform& ActivePlatform() { return Slot(); }

void InstallPlatform(const Platform& platform) { Slot() = platform; }

}  // namespace tamrisk
