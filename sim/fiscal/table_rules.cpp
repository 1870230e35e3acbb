// The rules of the tables (header, tax rates, payment forms, non-linked documents) and the clock.
#include <cstdio>

#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_roll.h"
#include "fiscal/fiscal_status.h"

namespace ecfsim::rules {

uint8_t LoadCliche(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  for (int i = 0; i < 3; ++i) j.m.cliche[i] = j.Text(i + 1);
  j.roll += "[HEADER LOADED]\n";
  return kFiscalAccepted;
}

// "15" (option 'T') and "25" (the option character given): a tax rate under its number.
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
  // Once the day has a receipt the rates stay as they are until the Z report, so every sale of
  // the day is reported at the rate it was sold at. Loading a rate again unchanged is let pass.
  auto loaded = j.m.tax_rates.find(n);
  const bool unchanged = loaded != j.m.tax_rates.end() &&
                         loaded->second.hundredths == rate.hundredths &&
                         loaded->second.kind == rate.kind;
  if (j.m.day_date != 0 && !unchanged) return kTaxRatesLocked;
  j.m.tax_rates[n] = rate;
  j.roll +=
      "[TAX RATE " + TaxName(n) + " " + FormatAmount(rate.hundredths) + "% " + rate.kind + "]\n";
  return kFiscalAccepted;
}

// "23" payment forms and "24" non-linked documents: a description under a number.
uint8_t LoadForm(Job& j, std::map<int, std::string>* table, const char* what) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  int n = 0;
  if (!TableNumber(j.Raw(0), kMaxTableEntries, &n) || j.Text(1).empty()) return kBadField;
  (*table)[n] = j.Text(1);
  char label[32];
  std::snprintf(label, sizeof label, "[%s %02d ", what, n);
  j.roll += label + j.Text(1) + "]\n";
  return kFiscalAccepted;
}

// "22": mode '0' sets the clock; '1' and '2' (summer time on and off) are taken and change
// nothing here. All three only between a Z report (or a new memory) and the day's first
// document, so every document of a day is dated by one clock.
uint8_t SetClock(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  // A clock behind the last document (the host's went back) may be set again, forward only.
  if (j.m.day_date != 0 && !ClockBehind(j.m, j.Now())) return kClockOnlyAfterZ;
  const char mode = j.Char(0);
  if (mode == '1' || mode == '2') {
    j.roll += std::string("[SUMMER TIME ") + (mode == '1' ? "ON" : "OFF") + "]\n";
    return kFiscalAccepted;
  }
  int64_t seconds = 0;
  if (mode != '0' || !ParseClock(j.Raw(1), j.Raw(2), &seconds)) return kBadField;
  j.m.clock_offset_s = seconds - j.host_local_s;
  if (j.m.clock_offset_s < -kMaxClockOffset || j.m.clock_offset_s > kMaxClockOffset) {
    return kBadField;  // more than a hundred years off the host's clock
  }
  if ((j.m.last_z_date != 0 && j.Today() < j.m.last_z_date) || ClockBehind(j.m, j.Now())) {
    return kClockBeforeLastZ;
  }
  j.roll += "[CLOCK " + j.When() + "]\n";
  return kFiscalAccepted;
}


}  // namespace ecfsim::rules
