// The printer's clock: the host's local time plus the offset the memory keeps (set by "22"), as
// calendar numbers. No time zone of the C library is used past reading the host's clock.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/fiscal_memory.h"

namespace ecfsim {

// The host's local time in seconds since 1970 read as if it were UTC: the printer's clock is this
// plus FiscalMemory::clock_offset_s.
int64_t HostLocalSeconds();

// The printer's clock as YYYYMMDDHHMMSS.
int64_t PrinterTime(const FiscalMemory& memory, int64_t host_local_s);

// YYYYMMDDHHMMSS as the roll prints it: "DD/MM/YYYY HH:MM:SS".
std::string ClockText(int64_t printer_time);

// The date of "22" as DDMMYYYY or DD/MM/YY (20YY), its time as HHMMSS or HHMM ('/', ':' and
// filling blanks taken out): seconds since 1970 as local time. False for a date or time that does
// not exist.
bool ParseClock(const std::string& date_field, const std::string& time_field, int64_t* seconds);

}  // namespace ecfsim
