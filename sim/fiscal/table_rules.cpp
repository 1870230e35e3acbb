// The rules of the tables (header, tax rates, payment forms, non-linked documents) and the clock.
#include <cstdio>

#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_roll.h"
#include "fiscal/fiscal_status.h"

namespace ecfsim::rules {

// How far "22" mode '0' may move the printer's clock, in seconds, after a Z report and before the
// day's first document. Fiscal printers do not let a program set their date or time (some take a
// small daily correction): 0, no change at all.
constexpr int64_t kClockCorrectionLimit = 0;

uint8_t LoadCliche(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  for (int i = 0; i < 3; ++i) j.m.cliche[i] = j.Text(i + 1);
  j.roll += "[HEADER LOADED]\n";
  return kFiscalAccepted;
}

// "15" (option 'T') and "25" (the option character given): a tax rate under its number. A rate,
// once programmed, is never changed (loading it again with its value and kind is taken, so a
// program may load its table at every start); a new rate takes the number after the last one,
// between a Z report and the day's first document.
uint8_t LoadTaxRate(Job& j, bool with_option) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  int n = 0;
  TaxRate rate;
  if (!TableNumber(j.Raw(0), kMaxTaxRates, &n) || !ParseRate(j.Raw(1), &rate.hundredths) ||
      rate.hundredths >= 10000) {
    return kBadField;
  }
  if (with_option) rate.kind = j.Char(2);
  if (rate.kind <= ' ' || rate.kind > '~') return kBadField;
  auto loaded = j.m.tax_rates.find(n);
  if (loaded != j.m.tax_rates.end()) {
    const bool same =
        loaded->second.hundredths == rate.hundredths && loaded->second.kind == rate.kind;
    if (!same) return kTaxRateProgrammed;
  } else {
    if (j.m.day_date != 0) return kTablesLocked;
    const int next = j.m.tax_rates.empty() ? 1 : j.m.tax_rates.rbegin()->first + 1;
    if (n != next) return kTaxRateProgrammed;
    j.m.tax_rates[n] = rate;
  }
  j.roll +=
      "[TAX RATE " + TaxName(n) + " " + FormatAmount(rate.hundredths) + "% " + rate.kind + "]\n";
  return kFiscalAccepted;
}

// "23" payment forms and "24" non-linked documents: a description under a number. A form is
// programmed or renamed between a Z report and the day's first document; loading it again as it
// is is taken at any time.
uint8_t LoadForm(Job& j, std::map<int, std::string>* table, const char* what) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  int n = 0;
  if (!TableNumber(j.Raw(0), kMaxTableEntries, &n) || j.Text(1).empty()) return kBadField;
  auto loaded = table->find(n);
  if (loaded == table->end() || loaded->second != j.Text(1)) {
    if (j.m.day_date != 0) return kTablesLocked;
    (*table)[n] = j.Text(1);
  }
  char label[32];
  std::snprintf(label, sizeof label, "[%s %02d ", what, n);
  j.roll += label + j.Text(1) + "]\n";
  return kFiscalAccepted;
}

namespace {

constexpr int64_t kSummerTimeShift = 3600;

// "22" mode '0': the date and time. A program does not set them on a fiscal printer: a change
// beyond kClockCorrectionLimit is refused. The exception repairs the simulation, not a rule: a
// clock behind the last document (the host's clock went back) may be set again, mid-day too, to
// no earlier than that document.
uint8_t SetDateAndTime(Job& j, bool behind) {
  int64_t seconds = 0;
  if (!ParseClock(j.Raw(1), j.Raw(2), &seconds)) return kBadField;
  const int64_t offset = seconds - j.host_local_s;
  if (offset < -kMaxClockOffset || offset > kMaxClockOffset) {
    return kBadField;  // more than a hundred years off the host's clock
  }
  const int64_t change = offset - j.m.clock_offset_s;
  if (!behind && (change > kClockCorrectionLimit || change < -kClockCorrectionLimit)) {
    return kClockNotSettable;
  }
  j.m.clock_offset_s = offset;
  if ((j.m.last_z_date != 0 && j.Today() < j.m.last_z_date) || ClockBehind(j.m, j.Now())) {
    return kClockBeforeLastZ;
  }
  j.m.last_document = j.Now();  // the notice is on the paper: the clock never goes behind it
  j.roll += "[CLOCK " + j.When() + "]\n";
  return kFiscalAccepted;
}

// "22" mode '1' enters summer time (the clock an hour forward), '2' leaves it (an hour back),
// printed as a notice with its time. Leaving is refused while it would take the clock behind the
// last document or notice printed: an hour after it at least.
uint8_t SetSummerTime(Job& j, bool enter) {
  if (j.m.summer_time == enter) return kSummerTimeAlready;
  if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
  j.m.clock_offset_s += enter ? kSummerTimeShift : -kSummerTimeShift;
  if (j.m.clock_offset_s < -kMaxClockOffset || j.m.clock_offset_s > kMaxClockOffset) {
    return kBadField;
  }
  if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
  j.m.summer_time = enter;
  j.m.last_document = j.Now();
  j.roll += std::string("[SUMMER TIME ") + (enter ? "ON " : "OFF ") + j.When() + "]\n";
  return kFiscalAccepted;
}

}  // namespace

// "22": the clock, only between a Z report (or a new memory) and the day's first document, so
// every document of a day is dated by one clock.
uint8_t SetClock(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  const char mode = j.Char(0);
  const bool behind = mode == '0' && ClockBehind(j.m, j.Now());
  if (j.m.day_date != 0 && !behind) return kClockOnlyAfterZ;
  if (mode == '1' || mode == '2') return SetSummerTime(j, mode == '1');
  if (mode != '0') return kBadField;
  return SetDateAndTime(j, behind);
}

}  // namespace ecfsim::rules
