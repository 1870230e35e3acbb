// The rules of the fiscal mode: what each command does to the fiscal memory and when it is
// refused. A refusal is one of the FiscalStatus bytes; the caller keeps the memory of before a
// refused frame (the rules may have touched their copy before finding the break). The table of
// commands is in fiscal_rules.cpp, the rules themselves in receipt_rules.cpp, document_rules.cpp
// and table_rules.cpp, and when a day takes documents in fiscal_day.h.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/fiscal_memory.h"
#include "fiscal/printer_clock.h"

namespace ecfsim {

// True for the command codes whose answer the fiscal rules decide (the register read "04"
// included); the others are answered as in the plain mode.
bool IsFiscalCode(const std::string& code);

// Applies one whole frame of a fiscal code other than "04" to *memory. Returns the status byte;
// on 33 *roll receives what the printer prints for it.
uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll);

}  // namespace ecfsim
