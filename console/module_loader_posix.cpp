#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "module_loader.h"

namespace velmora {

namespace {

// The folder of the running program, with its trailing '/'; empty when it cannot be read.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return std::string();
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? std::string(path, static_cast<size_t>(slash - path) + 1)
                          : std::string();
}

// A bare name is looked for in the program's own folder first, as Windows does for a program's
// libraries, then on the library search path. The folder is tried by its full path rather than
// through the run path ($ORIGIN), which a dlopen made on the program's behalf (by a sanitizer's
// or a profiler's interposed dlopen, for instance) would not see.
class PosixLoader : public tamrisk::ModuleLoader {
 public:
  void* Load(const char* name) override {
    if (name == nullptr) return nullptr;
    if (std::strchr(name, '/') == nullptr) {
      const std::string beside = ProgramFolder() + name;
      if (beside.size() > std::strlen(name) && access(beside.c_str(), F_OK) == 0) {
        if (void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
      }
    }
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
  }
  void* Symbol(void* module, const char* name) override { return dlsym(module, name); }
  void Free(void* module) override { dlclose(module); }
};

}  // namespace

tamrisk::ModuleLoader* SystemModuleLoader() {
  static PosixLoader loader;
  return &loader;
}

}  // namespace velmora
