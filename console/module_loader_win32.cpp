#include <windows.h>

#include "module_loader.h"

namespace velmora {

namespace {

// LoadLibraryA looks in the program's folder first, so a Tamrisk.dll beside Velmora.exe is found.
class Win32Loader : public tamrisk::ModuleLoader {
 public:
  void* Load(const char* name) override { return reinterpret_cast<void*>(LoadLibraryA(name)); }
  void* Symbol(void* module, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  }
  void Free(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }
};

}  // namespace

tamrisk::ModuleLoader* SystemModuleLoader() {
  static Win32Loader loader;
  return &loader;
}

}  // namespace velmora
