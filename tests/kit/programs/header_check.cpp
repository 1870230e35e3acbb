// The public header from C++: it must compile warning-free, declare C linkage, and keep each
// export's type (a stray or missing parameter in a declaration changes the pointer type below).
#include <tamrisk.h>

#include <cstdio>
#include <type_traits>

using TextCommand = int(TAMRISK_CALL*)(const char*);
using NoArgCommand = int(TAMRISK_CALL*)(void);

static_assert(ECF_OK == 33, "the printer's acceptance is the character '!'");
static_assert(ECF_NOT_OPEN == 2 && ECF_FILE_ERROR == 20 && ECF_CHANNEL_FAILURE == 29,
              "result codes are part of the binary interface");

int main() {
  TextCommand open = &ecf_InicializaDLL;
  NoArgCommand close = &ecf_FinalizaDLL;
  int(TAMRISK_CALL * stub)(int32_t) = &ecf_CupomStub;
  void(TAMRISK_CALL * log)(const char*) = &ecf_LogSerial;
  int(TAMRISK_CALL * check)(const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*) = &ecf_ImprimeCheque;
  std::printf("%d\n", open != nullptr && close != nullptr && stub != nullptr && log != nullptr &&
                          check != nullptr);
  return 0;
}
