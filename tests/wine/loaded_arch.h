// The architecture a Windows test program runs as, and the one of a module it loaded, read from
// the module's PE header in memory. Each program prints one line
//   ARCH i686 pointer=4 Tamrisk.dll=i686
// that the Wine runner matches against the architecture under test, and fails by itself when the
// module is not of its own architecture.
#ifndef TAMRISK_TESTS_WINE_LOADED_ARCH_H
#define TAMRISK_TESTS_WINE_LOADED_ARCH_H

#include <windows.h>

#include <stdio.h>

static const char* tamrisk_machine_name(WORD machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return "i686";
    case IMAGE_FILE_MACHINE_AMD64: return "x86_64";
    default: return "other";
  }
}

static WORD tamrisk_module_machine(HMODULE module) {
  const BYTE* base = (const BYTE*)module;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  return nt->FileHeader.Machine;
}

// Prints the ARCH line for MODULE (named NAME; NULL module: the program itself). Returns 0 when
// the program's pointer size, its own PE header and the module's agree, 1 otherwise.
static int tamrisk_report_arch(HMODULE module, const char* name) {
  WORD own = tamrisk_module_machine(GetModuleHandleA(NULL));
  WORD loaded = tamrisk_module_machine(module ? module : GetModuleHandleA(NULL));
  WORD built = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
  printf("ARCH %s pointer=%u %s=%s\n", tamrisk_machine_name(built), (unsigned)sizeof(void*), name,
         tamrisk_machine_name(loaded));
  fflush(stdout);
  if (own != built || loaded != built) {
    printf("FAIL: built for %s, runs as %s, %s is %s\n", tamrisk_machine_name(built),
           tamrisk_machine_name(own), name, tamrisk_machine_name(loaded));
    return 1;
  }
  return 0;
}

#endif
