// The rules of the fiscal mode: what each command does to the fiscal memory and when it is
// refused. A refusal is one of the FiscalStatus bytes; the caller keeps the memory of before a
// refused frame (the rules may have touched their copy before finding the break).
#pragma once

#include <cstdint>
#include <string>

#include "fiscal_memory.h"

namespace ecfsim {

// The host's local time in seconds since 1970 read as if it were UTC: the printer's clock is this
// plus FiscalMemory::clock_offset_s, and is shown with gmtime.
int64_t HostLocalSeconds();

// The printer's clock as YYYYMMDDHHMMSS.
int64_t PrinterTime(const FiscalMemory& memory, int64_t host_local_s);

// True for the command codes whose answer the fiscal rules decide (the register read "04"
// included); the others are answered as in the plain mode.
bool IsFiscalCode(const std::string& code);

// Applies one whole frame of a fiscal code other than "04" to *memory. Returns the status byte;
// on 33 *roll receives what the printer prints for it.
uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll);

}  // namespace ecfsim
