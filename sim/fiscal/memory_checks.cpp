/*
 * Rejects fiscal memory content that the rules could not have produced. Twelve check functions
 * each read the whole memory and return a fixed message or null. CheckMemory runs them in the
 * order of kChecks and stops at the first message. WithinLimits runs first, through Limits, so
 * later checks can add totals it has already bounded. The header also declares WithinLimits for
 * use on its own.
 */
#include "fiscal/memory_checks.h"

namespace ecfsim {

namespace {

// Inclusive at both ends: 0 and limit pass, -1 and limit + 1 fail.
bool InRange(int64_t value, int64_t limit) { return value >= 0 && value <= limit; }

// YYYYMMDD, or 0 for "none yet".
bool DateOrZero(int64_t date) {
  // Only the shape of the number is checked, not the calendar: month 2 with day 31 passes, because
  // each part is tested against its own bounds alone.
  return date == 0 || (date >= 19700101 && date <= 99991231 && date / 100 % 100 >= 1 &&
                       date / 100 % 100 <= 12 && date % 100 >= 1 && date % 100 <= 31);
}

// Each check gives the contradiction it finds, or null.
using Check = const char* (*)(const FiscalMemory&);

const char* Limits(const FiscalMemory& m) {
  // Runs first in kChecks, so the other checks may assume every counter and total is bounded and
  // not negative.
  return WithinLimits(m) ? nullptr : "a total or counter is negative or past its limit";
}

const char* ClockOffset(const FiscalMemory& m) {
  return m.clock_offset_s >= -kMaxClockOffset && m.clock_offset_s <= kMaxClockOffset
             ? nullptr
             : "the clock offset is not one of a date";
}

const char* ReceiptCounters(const FiscalMemory& m) {
  const Counters& c = m.counters;
  const Receipt& r = m.receipt;
  if (c.receipts_cancelled > c.receipts) return "more receipts cancelled than receipts";
  // The receipt number may be below the counter only in phase kNone; in any other phase, kClosed
  // included, it must equal the counter.
  if (r.number > c.receipts || (r.phase != Phase::kNone && r.number != c.receipts)) {
    return "the receipt's number is not the last one the receipt counter gave";
  }
  return nullptr;
}

// Every document counted by its own counter took an operation number; a cancelled closed
// receipt took one too, a receipt cancelled while in progress did not.
const char* Operations(const FiscalMemory& m) {
  const Counters& c = m.counters;
  const Receipt& r = m.receipt;
  const int64_t documents = c.receipts + c.x_reports + c.z_reports + c.linked_documents +
                            c.non_linked_documents + c.management_reports;
  // With 10 documents and 2 cancelled receipts, the counter may be 10 to 12. The receipt's,
  // reprint slip's and authentication's operation numbers may not be above the counter. A receipt
  // in any phase but kNone needs an operation number of at least 1.
  if (c.operations < documents || c.operations > documents + c.receipts_cancelled ||
      r.operation > c.operations || (r.phase != Phase::kNone && r.operation < 1) ||
      m.reprint_slip > c.operations || m.authentication.operation > c.operations) {
    return "the operation counter does not agree with the documents";
  }
  return nullptr;
}

const char* DaySales(const FiscalMemory& m) {
  const DayTotals& d = m.day;
  const Receipt& r = m.receipt;
  int64_t by_tax = 0;
  for (const auto& t : d.by_tax) by_tax += t.second;  // each within kMaxTotal: no overflow
  // Both within kMaxTotal: their sum fits.
  if (m.counters.grand_total != m.grand_total_at_z + d.gross) {
    return "the grand total is not the last Z report's and the day's gross sales";
  }
  // The net sales count the receipt in progress, whose total is not yet in by_tax. With by_tax
  // summing 500 and an open receipt totalling 120, Net() must be 620.
  if (d.Net() != by_tax + (r.InProgress() ? r.Total() : 0)) {
    return "the day's net sales are not the sum of its totals per tax";
  }
  // A day date of 0 means no day has begun, so nothing may have been sold or left open in it.
  if (m.day_date == 0 && (d.gross != 0 || d.non_linked != 0 || r.InProgress())) {
    return "the day has documents but no date";
  }
  if (m.counters.receipts == 0 && (d.gross != 0 || d.cancellations != 0 || d.discounts != 0 ||
                                   d.surcharges != 0 || by_tax != 0)) {
    return "the day has sales but the receipt counter none";
  }
  if (m.counters.non_linked_documents == 0 && d.non_linked != 0) {
    return "the day has non-linked amounts but no non-linked document";
  }
  return nullptr;
}

const char* Dates(const FiscalMemory& m) {
  // last_document holds a date and a time of day: dividing by 1000000 leaves the date, and the
  // remainder is the time, bounded by 235959.
  const int last_document_date = static_cast<int>(m.last_document / 1000000);
  // The Z counter is zero exactly when there is no last Z date. Neither date may be after the last
  // document's date, and an open day must begin strictly after the last Z.
  if ((m.counters.z_reports == 0) != (m.last_z_date == 0) || !DateOrZero(m.last_z_date) ||
      !DateOrZero(m.day_date) || !DateOrZero(last_document_date) ||
      m.last_document % 1000000 > 235959 || m.last_z_date > last_document_date ||
      m.day_date > last_document_date ||
      (m.day_date != 0 && m.last_z_date != 0 && m.day_date <= m.last_z_date)) {
    return "the dates do not agree with the Z report counter or the last document";
  }
  return nullptr;
}

const char* ReceiptShape(const FiscalMemory& m) {
  const Receipt& r = m.receipt;
  // Adjustments need only be non-negative here; ReceiptSteps decides in which phases they may be
  // nonzero.
  if (r.items.size() > static_cast<size_t>(kMaxItems) || r.discount < 0 || r.surcharge < 0) {
    return "the receipt is not one the printer could hold";
  }
  return nullptr;
}

// What each step of a receipt has: items once sold (all of them may be cancelled until it is
// totalled), an adjustment once totalled, payments once paid, payments covering the total and the
// total shared out among its taxes once closed.
const char* ReceiptSteps(const FiscalMemory& m) {
  const Receipt& r = m.receipt;
  const Phase p = r.phase;
  if (p == Phase::kNone) return nullptr;
  const bool adjusted = r.discount != 0 || r.surcharge != 0;
  const bool selling = p == Phase::kOpen || p == Phase::kItems;
  const bool paid = p == Phase::kPaid || p == Phase::kClosed;
  // Phase kOpen goes exactly with no items. A receipt still selling has no adjustment, and
  // kTotalled requires one. Payments exist exactly in kPaid and kClosed. Past selling, there must
  // be a live item and a positive total.
  if ((p == Phase::kOpen) != r.items.empty() || (selling && adjusted) ||
      (p == Phase::kTotalled && !adjusted) || paid == r.payments.empty() ||
      (!selling && (r.LiveItems() == 0 || r.Total() <= 0))) {
    return "the receipt's items, adjustment and payments do not agree with its step";
  }
  // Only a closed receipt must be paid in full and have its total shared out among its taxes.
  if (p != Phase::kClosed) return nullptr;
  int64_t shares = 0;
  for (const auto& t : r.by_tax) shares += t.second;
  if (r.Paid() < r.Total()) return "a closed receipt is paid less than its total";
  if (shares != r.Total()) return "a closed receipt's totals per tax do not add up to its total";
  return nullptr;
}

// The linked document and the management report: one at a time, a slip under a closed receipt
// that has one, a report that was counted.
const char* OpenDocuments(const FiscalMemory& m) {
  const Receipt& r = m.receipt;
  // A linked document may be open only under a closed receipt for which AnyLinked is true.
  if (m.linked_open && (r.phase != Phase::kClosed || !r.AnyLinked())) {
    return "a linked document is open with no slip printed under a closed receipt";
  }
  if (m.report_open &&
      (m.linked_open || r.InProgress() || m.counters.management_reports == 0 || m.day_date == 0)) {
    return "a management report is open beside another document";
  }
  const Authentication& a = m.authentication;
  // left must lie between 0 and kAuthenticationsPerValue. While any authentications are left, they
  // must belong to an operation of at least 1.
  if (a.left < 0 || a.left > kAuthenticationsPerValue || (a.left > 0 && a.operation < 1) ||
      a.value < 0 || a.value > kMaxTotal) {
    return "the authentication left is not one of a document";
  }
  return nullptr;
}

// A tax an item or a total may be under: a loaded rate, or substitution, exempt, not subject.
bool KnownTax(const FiscalMemory& m, int tax) {
  // A loaded rate is looked up by its number in tax_rates; the three special taxes are accepted
  // without being loaded.
  return m.tax_rates.count(tax) != 0 || tax == kTaxSubstitution || tax == kTaxExempt ||
         tax == kTaxNotSubject;
}

const char* Items(const FiscalMemory& m) {
  const std::vector<Item>& items = m.receipt.items;
  int cancelled = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    cancelled += item.cancelled ? 1 : 0;
    // Item numbers must run 1, 2, 3 in list order. The total is quantity times unit price over
    // 10000, truncated: 15000 times 333 gives 499. The discount must stay strictly below that
    // total.
    if (item.number != static_cast<int>(i) + 1 || !KnownTax(m, item.tax) || item.quantity <= 0 ||
        item.quantity > kMaxQuantity || item.unit_price <= 0 || item.unit_price > kMaxUnitPrice ||
        item.total != item.quantity * item.unit_price / 10000 || item.total <= 0 ||
        item.total > kMaxItemTotal || item.discount < 0 || item.discount >= item.total) {
      return "an item's number, amounts or discount do not agree";
    }
  }
  // The cancelled-items counter must cover at least the cancelled items on this receipt.
  return cancelled > m.counters.items_cancelled ? "more items cancelled than counted" : nullptr;
}

const char* Payments(const FiscalMemory& m) {
  for (const Payment& p : m.receipt.payments) {
    if (p.form < 1 || p.form > kMaxTableEntries || p.amount <= 0 || p.amount > kMaxFieldAmount) {
      return "a payment's form or amount is out of range";
    }
  }
  return nullptr;
}

const char* Tables(const FiscalMemory& m) {
  for (const auto& t : m.tax_rates) {
    // Rates are in hundredths from 0 to 9999, so every rate is below 100.00.
    if (t.first < 1 || t.first > kMaxTaxRates || t.second.hundredths < 0 ||
        t.second.hundredths >= 10000) {
      return "a tax rate's number or value is out of range";
    }
  }
  // Payment forms and non-linked forms share the numbering range 1 to kMaxTableEntries.
  for (const auto* table : {&m.payment_forms, &m.non_linked_forms}) {
    for (const auto& f : *table) {
      if (f.first < 1 || f.first > kMaxTableEntries) return "a form's number is out of range";
    }
  }
  // Both the day's and the receipt's totals per tax must name a tax KnownTax accepts.
  for (const auto* totals : {&m.day.by_tax, &m.receipt.by_tax}) {
    for (const auto& t : *totals) {
      if (!KnownTax(m, t.first)) return "a total under a tax that was never loaded";
    }
  }
  return nullptr;
}

// In this order: the first contradiction found is the one reported.
const Check kChecks[] = {Limits,       ClockOffset,  ReceiptCounters, Operations, DaySales, Dates,
                         ReceiptShape, ReceiptSteps, OpenDocuments,   Items,      Payments, Tables};

}  // namespace

bool WithinLimits(const FiscalMemory& m) {
  const Counters& c = m.counters;
  for (int64_t count :
       {c.operations, c.receipts, c.receipts_cancelled, c.items_cancelled, c.x_reports, c.z_reports,
        c.linked_documents, c.non_linked_documents, c.management_reports}) {
    // Every counter must lie within 0 to kMaxCount.
    if (!InRange(count, kMaxCount)) return false;
  }
  const DayTotals& d = m.day;
  for (int64_t total : {c.grand_total, m.grand_total_at_z, d.gross, d.cancellations, d.discounts,
                        d.surcharges, d.non_linked, d.Net(), m.receipt.Total(), m.receipt.Paid()}) {
    if (!InRange(total, kMaxTotal)) return false;
  }
  for (const auto& t : d.by_tax) {
    // Unlike the other totals, a day's total under one tax may be negative, down to -kMaxTotal.
    if (t.second > kMaxTotal || t.second < -kMaxTotal) return false;
  }
  return true;
}

bool CheckMemory(const FiscalMemory& m, std::string* error) {
  for (Check check : kChecks) {
    // The error is written only on failure and is left untouched when every check passes.
    if (const char* fault = check(m)) {
      *error = std::string("impossible content: ") + fault;
      return false;
    }
  }
  return true;
}

}  // namespace ecfsim
