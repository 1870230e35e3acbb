#include <dlfcn.h>

#include "module_loader.h"

namespace velmora {

namespace {

// A bare name is looked up on the library search path, which includes the program's own folder
// through its run path ($ORIGIN).
class PosixLoader : public tamrisk::ModuleLoader {
 public:
  void* Load(const char* name) override { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
  void* Symbol(void* module, const char* name) override { return dlsym(module, name); }
  void Free(void* module) override { dlclose(module); }
};

}  // namespace

tamrisk::ModuleLoader* SystemModuleLoader() {
  static PosixLoader loader;
  return &loader;
}

}  // namespace velmora
