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

// The payment of the last receipt that a new slip of this form and amount goes with: the first
// one by that form without a slip yet whose amount covers it. Null with *refusal set when there
// is none; *refusal is then kNoPaymentToLink when every payment by that form has its slip.
Payment* TakePayment(Job& j, int form, int64_t amount, uint8_t* refusal) {
  bool by_form = false;
  for (Payment& p : j.m.receipt.payments) {
    if (p.form != form || p.linked) continue;
    by_form = true;
    if (amount <= p.amount) {
      p.linked = true;
      return &p;
    }
  }
  *refusal = by_form ? kLinkedAbovePayment : kNoPaymentToLink;
  return nullptr;
}

bool PaidByForm(const Receipt& r, int form) {
  for (const Payment& p : r.payments) {
    if (p.form == form) return true;
  }
  return false;
}

// A document after the last receipt: that receipt can no longer be cancelled or have a slip.
void LastReceiptEnds(Job& j) {
  if (j.m.receipt.phase == Phase::kClosed) j.m.receipt.phase = Phase::kNone;
}

// "44" once every payment by its form has its slip: one reprint of the last slip, right after it
// (no other document between), marked as a reprint. It takes no operation number of its own.
uint8_t ReprintSlip(Job& j, const std::string& text) {
  if (j.m.reprint_slip == 0) return kNoReprint;
  if (j.m.linked_open) return kLinkedDocumentOpen;
  char label[48];
  std::snprintf(label, sizeof label, "REPRINT OF OPERATION %06lld",
                static_cast<long long>(j.m.reprint_slip));
  j.m.reprint_slip = 0;
  j.m.linked_open = true;
  j.roll += RollDouble() + RollLine(label, j.When()) + Centered("REPRINT") + WrapRoll(text);
  return kFiscalAccepted;
}

}  // namespace

// "08": mode '0' the X report, '1' the Z report, which closes the day.
uint8_t Report(Job& j) {
  const char mode = j.Char(0);
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (mode != '0' && mode != '1') return kBadField;
  if (mode == '0') return XReport(j);
  if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
  if (DayClosed(j.m, j.Now())) return kDayClosed;
  LastReceiptEnds(j);
  ++j.m.counters.z_reports;
  NextOperation(j);
  // A Z report given after its day's date closes that day, and the new day is open at once.
  const int closes = ZPending(j.m, j.Now()) ? j.m.day_date : j.Today();
  j.roll += ReportLines(j.m, closes, j.When());
  j.m.last_z_date = closes;
  j.m.day_date = 0;
  j.m.grand_total_at_z = j.m.counters.grand_total;
  j.m.day = DayTotals();
  return kFiscalAccepted;
}

// An X report: the day's totals and the counters as they stand, a document of its own. A reading:
// it does not begin a day, and it prints on a day the Z report closed.
uint8_t XReport(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
  LastReceiptEnds(j);
  ++j.m.counters.x_reports;
  NextOperation(j);
  j.roll += ReportLines(j.m, 0, j.When());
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
  LastReceiptEnds(j);
  const int64_t operation = NextOperation(j);
  j.m.authentication = {operation, amount, kAuthenticationsPerValue};
  j.roll += RollDouble() + OperationLine(operation, j.When()) + Centered("NON-FISCAL DOCUMENT") +
            RollLine(name->second, FormatAmount(amount));
  if (!j.Text(1).empty()) j.roll += WrapRoll(j.Text(1));
  j.roll += RollDouble();
  return kFiscalAccepted;
}

// "27", "36", "50" and "44": a slip printed under the last receipt, open until "45". Each slip
// goes with one payment by its form in that receipt, for no more than that payment. "44" names
// the receipt by its operation number, and reprints the last slip once every payment by its form
// has one.
uint8_t Linked(Job& j, int form_field, int amount_field, int text_field, int operation_field) {
  Receipt& r = j.m.receipt;
  if (r.InProgress()) return kReceiptOpen;
  if (j.m.report_open) return kLinkedDocumentOpen;
  if (uint8_t s = DayOpenForDocuments(j.m, j.Now())) return s;
  int64_t amount = 0;
  int operation = 0;
  int form = 0;
  if (!TableNumber(j.Raw(form_field), kMaxTableEntries, &form) ||
      (amount_field >= 0 && !ParseAmount(j.Raw(amount_field), kMoneyDecimals, &amount))) {
    return kBadField;
  }
  if (operation_field >= 0 && !ParseWhole(j.Raw(operation_field), &operation)) return kBadField;
  if (r.phase != Phase::kClosed || (operation_field >= 0 && operation != r.operation)) {
    return kNothingToActOn;
  }
  uint8_t refusal = 0;
  const Payment* payment = TakePayment(j, form, amount, &refusal);
  if (payment == nullptr) {
    const bool reprint = operation_field >= 0 && refusal == kNoPaymentToLink && PaidByForm(r, form);
    return reprint ? ReprintSlip(j, j.Text(text_field)) : refusal;
  }
  ++j.m.counters.linked_documents;
  if (!j.m.linked_open) j.roll += RollDouble();
  j.m.linked_open = true;
  const int64_t slip = NextOperation(j);
  j.m.reprint_slip = slip;
  char receipt[48];
  std::snprintf(receipt, sizeof receipt, "LINKED TO OPERATION %06lld",
                static_cast<long long>(r.operation));
  auto form_name = j.m.payment_forms.find(form);
  j.roll += OperationLine(slip, j.When()) + receipt + "\n" +
            RollLine("PURCHASE", FormatAmount(r.Total())) +
            RollLine("PAYMENT " + (form_name != j.m.payment_forms.end() ? form_name->second : ""),
                     FormatAmount(payment->amount));
  if (amount_field >= 0) j.roll += RollLine("AMOUNT", FormatAmount(amount));
  j.roll += WrapRoll(j.Text(text_field));
  return kFiscalAccepted;
}

// "45": the end of the linked document or of the management report open.
uint8_t EndDocument(Job& j) {
  if (j.m.report_open) {
    j.m.report_open = false;
    j.roll += "END OF MANAGEMENT REPORT\n" + RollDouble();
    return kFiscalAccepted;
  }
  if (!j.m.linked_open) return kNothingToActOn;
  j.m.linked_open = false;
  j.roll += "END OF LINKED DOCUMENT\n" + RollDouble();
  return kFiscalAccepted;
}

// Free text is printed inside a document: the linked document open, the management report open,
// or a management report it opens (a document of its own, with its operation number and
// counter, on a day open for documents, until "45"). Never inside a receipt.
uint8_t FreeText(Job& j, const std::string& text) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  if (!j.m.linked_open && !j.m.report_open) {
    if (uint8_t s = DayOpenForDocuments(j.m, j.Now())) return s;
    OpenDay(j);
    LastReceiptEnds(j);
    ++j.m.counters.management_reports;
    j.m.report_open = true;
    j.roll +=
        RollDouble() + OperationLine(NextOperation(j), j.When()) + Centered("MANAGEMENT REPORT");
  }
  j.roll += WrapRoll(text);
  return kFiscalAccepted;
}

// "29": an authentication of the last document's value, right after it, a few times.
uint8_t Authenticate(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  Authentication& a = j.m.authentication;
  if (a.left <= 0) return kNotAuthenticable;
  --a.left;
  char operation[32];
  std::snprintf(operation, sizeof operation, "OPERATION %06lld",
                static_cast<long long>(a.operation));
  j.roll += RollLine("AUTHENTICATION " + std::string(kPrinterNumber), j.When()) +
            RollLine(operation, FormatAmount(a.value));
  if (!j.Text(0).empty()) j.roll += WrapRoll(j.Text(0));
  return kFiscalAccepted;
}

}  // namespace ecfsim::rules
