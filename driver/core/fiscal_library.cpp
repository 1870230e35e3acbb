/*
 * Loads the outside fiscal connection library through the active platform's module loader, checks
 * that it exports all three functions, and hands out typed pointers to them, looked up by name on
 * each request. A handle returned by LoadFiscalLibrary has all three functions, because one
 * lacking any is freed first; each finder gives null for a null handle.
 */
#include "core/fiscal_library.h"

#include <cstdio>

#include "core/trace_log.h"
#include "platform/platform.h"

namespace tamrisk {

namespace {

constexpr const char* kFunctionNames[] = {"FiscalConnection", "ProcessFiscalCmd", "FechaPorta"};

// Shared lookup of the three finders, so a null handle gives a null function.
void* Find(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return ActivePlatform().modules->Symbol(library, name);
}

}  // namespace

void* LoadFiscalLibrary() {
  Platform& os = ActivePlatform();
  void* library = os.modules->Load(os.fiscal_library);
  if (library == nullptr) return nullptr;
  // A library without all three functions cannot carry the link; the serial link is used then.
  for (const char* name : kFunctionNames) {
    if (os.modules->Symbol(library, name) == nullptr) {
      // 96 bytes hold the message prefix and the longest of the three names with room to spare.
      char text[96];
      std::snprintf(text, sizeof(text), "\nBiblioteca fiscal sem a funcao %s", name);
      TraceText(text);
      os.modules->Free(library);
      return nullptr;
    }
  }
  return library;
}

void FreeFiscalLibrary(void* library) {
  if (library != nullptr) ActivePlatform().modules->Free(library);
}

FiscalConnectionFn FindFiscalConnection(void* library) {
  return reinterpret_cast<FiscalConnectionFn>(Find(library, "FiscalConnection"));
}

ProcessFiscalCmdFn FindProcessFiscalCmd(void* library) {
  return reinterpret_cast<ProcessFiscalCmdFn>(Find(library, "ProcessFiscalCmd"));
}

FechaPortaFn FindFechaPorta(void* library) {
  return reinterpret_cast<FechaPortaFn>(Find(library, "FechaPorta"));
}

}  // namespace tamrisk
