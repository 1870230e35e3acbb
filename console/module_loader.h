// The system's loader of shared libraries behind the driver's ModuleLoader interface. The console
// has its own small one rather than the driver's platform layer: it takes nothing of the driver
// but the public header, and it has to run on older Windows than the driver's platform code.
#pragma once

#include "platform/platform.h"

namespace velmora {

tamrisk::ModuleLoader* SystemModuleLoader();

}  // namespace velmora
