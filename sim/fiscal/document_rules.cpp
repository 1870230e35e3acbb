// The rules of the documents outside a receipt: the X and Z reports, non-linked documents and the
// linked documents (card slips) printed under the last receipt.
#include <cstdio>

#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_roll.h"
#include "fiscal/fiscal_status.h"

namespace ecfsim::rules {

namespace {

// The payment of the last receipt that a slip of this form and amount goes with: the first one
// by that form without a slip yet whose amount covers it. 0, or the refusal. *copy (when not
// null) allows a second copy of a slip already printed when no payment is left for a new one.
uint8_t TakePayment(Job& j, int form, int64_t amount, bool* copy) {
  bool by_form = false, slip_printed = false;
  for (Payment& p : j.m.receipt.payments) {
    if (p.form != form) continue;
    slip_printed = slip_printed || p.linked;
    if (p.linked) continue;
    by_form = true;
    if (amount <= p.amount) {
      p.linked = true;
      return 0;
    }
  }
  if (copy != nullptr && !by_form && slip_printed) {
    *copy = true;
    return 0;
  }
  return by_form ? kLinkedAbovePayment : kNoPaymentToLink;
}

}  // namespace

// "08": mode '0' the X report, '1' the Z report, which closes the day.
uint8_t Report(Job& j) {
  const char mode = j.Char(0);
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (mode != '0' && mode != '1') return kBadField;
  if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
  // The report is a document: the last receipt is no longer the last one.
  if (j.m.receipt.phase == Phase::kClosed) j.m.receipt.phase = Phase::kNone;
  if (mode == '0') {
    ++j.m.counters.x_reports;
    NextOperation(j);
    j.roll += ReportLines(j.m, 0, j.When());
    return kFiscalAccepted;
  }
  if (DayClosed(j.m, j.Now())) return kDayClosed;
  ++j.m.counters.z_reports;
  NextOperation(j);
  // A Z report given after its day's date closes that day, and the new day is open at once.
  const int closes = ZPending(j.m, j.Now()) ? j.m.day_date : j.Today();
  j.roll += ReportLines(j.m, closes, j.When());
  j.m.last_z_date = closes;
  j.m.day_date = 0;
  j.m.day = DayTotals();
  j.m.receipt.phase = Phase::kNone;
  return kFiscalAccepted;
}

uint8_t NonLinked(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (uint8_t s = DayOpenForDocuments(j.m, j.Now())) return s;
  int n = 0;
  int64_t amount = 0;
  if (!TableNumber(j.Raw(0), kMaxTableEntries, &n) || !Money(j.Raw(2), &amount)) {
    return kBadField;
  }
  auto name = j.m.non_linked_forms.find(n);
  if (name == j.m.non_linked_forms.end()) return kDocumentNotLoaded;
  OpenDay(j);  // a day of non-linked documents alone has its Z report too
  ++j.m.counters.non_linked_documents;
  j.m.day.non_linked += amount;
  if (j.m.receipt.phase == Phase::kClosed) j.m.receipt.phase = Phase::kNone;
  j.roll += RollDouble() + OperationLine(NextOperation(j), j.When()) +
            Centered("NON-FISCAL DOCUMENT") + RollLine(name->second, FormatAmount(amount));
  if (!j.Text(1).empty()) j.roll += WrapRoll(j.Text(1));
  j.roll += RollDouble();
  return kFiscalAccepted;
}

// "27", "36", "50" and "44": a slip printed under the last receipt, open until "45". Each slip
// goes with one payment by its form in that receipt, for no more than that payment.
uint8_t Linked(Job& j, int form_field, int amount_field, int text_field, int sequence_field) {
  Receipt& r = j.m.receipt;
  if (r.InProgress()) return kReceiptOpen;
  if (uint8_t s = DayOpenForDocuments(j.m, j.Now())) return s;
  int64_t amount = 0;
  int sequence = 0;
  int form = 0;
  if (!TableNumber(j.Raw(form_field), kMaxTableEntries, &form) ||
      (amount_field >= 0 && !ParseAmount(j.Raw(amount_field), kMoneyDecimals, &amount))) {
    return kBadField;
  }
  if (sequence_field >= 0 && !ParseWhole(j.Raw(sequence_field), &sequence)) return kBadField;
  if (r.phase != Phase::kClosed || (sequence_field >= 0 && sequence != r.number)) {
    return kNothingToActOn;
  }
  // "44" names its receipt, and may print a second copy of a slip already printed for it.
  bool copy = false;
  if (uint8_t s = TakePayment(j, form, amount, sequence_field >= 0 ? &copy : nullptr)) return s;
  ++j.m.counters.linked_documents;
  char label[48];
  std::snprintf(label, sizeof label, "LINKED TO RECEIPT %06d%s", r.number,
                copy ? " (COPY)" : "");
  if (!j.m.linked_open) j.roll += RollDouble();
  j.m.linked_open = true;
  j.roll += OperationLine(NextOperation(j), j.When()) + label + "\n";
  if (amount_field >= 0) j.roll += RollLine("AMOUNT", FormatAmount(amount));
  j.roll += WrapRoll(j.Text(text_field));
  return kFiscalAccepted;
}

uint8_t EndLinked(Job& j) {
  if (!j.m.linked_open) return kNothingToActOn;
  j.m.linked_open = false;
  j.roll += "END OF LINKED DOCUMENT\n" + RollDouble();
  return kFiscalAccepted;
}


}  // namespace ecfsim::rules
