/*
 * Tells, from the printer's time and the dates kept in memory, whether a new document may start.
 * DayOpenForDocuments runs the three tests in their order of priority.
 */
#include "fiscal/fiscal_day.h"

#include "fiscal/fiscal_status.h"

namespace ecfsim {

namespace {

// Dropping the six time digits leaves YYYYMMDD, and those values compare in calendar order as
// plain integers.
int Date(int64_t printer_time) { return static_cast<int>(printer_time / 1000000); }

}  // namespace

bool DayClosed(const FiscalMemory& m, int64_t printer_time) {
  // last_z_date of 0 means no Z report has closed a day yet.
  return m.last_z_date != 0 && Date(printer_time) <= m.last_z_date;
}

bool ZPending(const FiscalMemory& m, int64_t printer_time) {
  // day_date of 0 means no day is open.
  return m.day_date != 0 && Date(printer_time) > m.day_date;
}

bool ClockBehind(const FiscalMemory& m, int64_t printer_time) {
  return printer_time < m.last_document;
}

uint8_t DayOpenForDocuments(const FiscalMemory& m, int64_t printer_time) {
  if (ClockBehind(m, printer_time)) return kClockBeforeLastZ;
  if (DayClosed(m, printer_time)) return kDayClosed;
  if (ZPending(m, printer_time)) return kZPending;
  return 0;
}

}  // namespace ecfsim
