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

// The raw command ("60") and the one raw command the fiscal mode carries out: an X reading.
constexpr char kRawCommandCode[] = "60";
constexpr char kRawXReading[] = "EmiteLeituraX";

// True for the command codes whose answer the fiscal rules decide (the register read "04" and the
// raw command "60" included); the others are answered as in the plain mode.
bool IsFiscalCode(const std::string& code);

// Applies one whole frame of a fiscal code other than "04" to *memory. Returns the status byte;
// on 33 *roll receives what the printer prints for it.
uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll);

// Applies a raw command ("60"): "EmiteLeituraX" is an X report under the rules of "08" mode '0';
// any other command is refused (kBadField), as a printer refuses what it does not know, and
// changes nothing. Returns the status byte; on 33 *roll receives what the printer prints.
uint8_t ApplyRawCommand(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                        std::string* roll);

// The text a raw command is answered with, once its status is known: the command, then "OK",
// "REFUSED" with the status byte and its meaning, or "UNKNOWN COMMAND".
std::string RawCommandReply(const std::string& frame, uint8_t status);

}  // namespace ecfsim
