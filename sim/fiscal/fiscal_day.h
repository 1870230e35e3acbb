// The fiscal day: when the printer may start a new document. A day begins with its first document,
// ends with its Z report, and after the Z nothing more is issued for that date. The rules ask here
// before every document; register 052 shows DayClosed.
#pragma once

#include <cstdint>

#include "fiscal/fiscal_memory.h"

namespace ecfsim {

// The Z report closed the day and the printer's date (printer_time, YYYYMMDDHHMMSS) has not moved
// past it: no sale, header or document until it does.
bool DayClosed(const FiscalMemory& memory, int64_t printer_time);

// A day with documents whose date has passed: its Z report comes before any new document.
bool ZPending(const FiscalMemory& memory, int64_t printer_time);

// The printer's clock is behind the last document it printed (the host's clock went back, or the
// state file came from a machine ahead of this one): no new document until the clock is set.
bool ClockBehind(const FiscalMemory& memory, int64_t printer_time);

// What a new document needs of the clock and the day: 0 when it may start, else the refusal. A
// clock behind the last document comes first: the day looks closed, or not yet over, only
// because of it.
uint8_t DayOpenForDocuments(const FiscalMemory& memory, int64_t printer_time);

}  // namespace ecfsim
