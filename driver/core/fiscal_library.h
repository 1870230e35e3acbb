// Binding of the outside fiscal connection library, loaded by name at every open.
// Its three functions are looked up by name right before each call.
#pragma once

#include "tamrisk.h"

namespace tamrisk {

// Connects to the device. 0: refused; 1 or 3: the library carries the exchanges; 2: the driver's
// own serial link with a short port name; anything else: the serial link with the whole name.
using FiscalConnectionFn = int(TAMRISK_CALL*)(char* device);
// One exchange. request may be null (collect what has arrived); *reply_len holds the most bytes
// that may be delivered on entry and the count delivered on return.
// 0 is the normal answer; -100 and -102 failures; -101 nothing in time; others count as success.
using ProcessFiscalCmdFn = int(TAMRISK_CALL*)(const char* request, int request_len, char* reply,
                                              int* reply_len, int timeout_s, int flag);
using FechaPortaFn = int(TAMRISK_CALL*)();

constexpr int kFiscalFailure = -100;
constexpr int kFiscalNoReply = -101;
constexpr int kFiscalFailure2 = -102;

// Loads the library; null when it is missing or lacks one of its three functions (a missing
// function is written to the trace when tracing is on, and the library is freed again).
void* LoadFiscalLibrary();
void FreeFiscalLibrary(void* library);

FiscalConnectionFn FindFiscalConnection(void* library);
ProcessFiscalCmdFn FindProcessFiscalCmd(void* library);
FechaPortaFn FindFechaPorta(void* library);

}  // namespace tamrisk
