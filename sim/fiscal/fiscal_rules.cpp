#include "fiscal_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "amounts.h"
#include "commands/layouts.h"
#include "fiscal_roll.h"
#include "fiscal_status.h"
#include "paper_roll.h"

namespace ecfsim {

namespace {

// One frame being applied: the memory (a copy the caller may throw away), the frame's fields
// and the printer's clock.
struct Job {
  FiscalMemory& m;
  const std::string& frame;
  const tamrisk::CommandLayout& layout;
  int64_t host_local_s;
  std::string& roll;

  // Field i exactly as it stands in the frame.
  std::string Raw(int i) const {
    size_t at = static_cast<size_t>(layout.offset(i));
    return at < frame.size() ? frame.substr(at, layout.fields[i].width) : std::string();
  }
  // Field i as text: blanks at both ends and zero bytes dropped.
  std::string Text(int i) const {
    std::string out;
    for (char c : Raw(i)) {
      if (c != '\0') out.push_back(c);
    }
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
  }
  char Char(int i) const { return Raw(i).empty() ? '\0' : Raw(i)[0]; }
  int64_t Now() const { return PrinterTime(m, host_local_s); }
  int Today() const { return static_cast<int>(Now() / 1000000); }
  std::string When() const {
    const int64_t t = PrinterTime(m, host_local_s);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d",
                  static_cast<int>(t / 1000000 % 100), static_cast<int>(t / 100000000 % 100),
                  static_cast<int>(t / 10000000000), static_cast<int>(t / 10000 % 100),
                  static_cast<int>(t / 100 % 100), static_cast<int>(t % 100));
    return text;
  }
};

bool DayClosed(const Job& j) { return j.m.last_z_date != 0 && j.Today() <= j.m.last_z_date; }

// A day with receipts whose date has passed: its Z report comes before any new document.
bool ZPending(const Job& j) { return j.m.day_date != 0 && j.Today() > j.m.day_date; }

// The printer's clock behind the last document it printed (the host's clock went back, or the
// state file came from a machine ahead of this one): no new document until the clock is set.
bool ClockBehind(const Job& j) { return j.Now() < j.m.last_document; }

// What a new document needs of the clock and the day: 0 when it may start. A clock behind the
// last document comes first: the day looks closed, or not yet over, only because of it.
uint8_t DayOpenForDocuments(const Job& j) {
  if (ClockBehind(j)) return kClockBeforeLastZ;
  if (DayClosed(j)) return kDayClosed;
  if (ZPending(j)) return kZPending;
  return 0;
}

// The day begins with its first document; its Z report is due once its date has passed.
void OpenDay(Job& j) {
  if (j.m.day_date == 0) j.m.day_date = j.Today();
}

// A new document takes the next operation number, which it prints.
int64_t NextOperation(Job& j) { return ++j.m.counters.operations; }

// Commands that need the printer free of documents: 0 when it is.
uint8_t NoDocumentOpen(const Job& j) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  if (j.m.linked_open) return kLinkedDocumentOpen;
  return 0;
}

// A positive amount of a field, or false.
bool Positive(const std::string& field, int decimals, int64_t* value) {
  return ParseAmount(field, decimals, value) && *value > 0;
}

// An amount of money of one frame: positive. Its field holds at most 15 digits; the totals it
// goes into are checked against their limits (kTotalFull) once the frame is applied.
bool Money(const std::string& field, int64_t* value) {
  return Positive(field, kMoneyDecimals, value);
}

// A table number 1..limit, or false.
bool TableNumber(const std::string& field, int limit, int* n) {
  return ParseWhole(field, n) && *n >= 1 && *n <= limit;
}

// The tax of an item: "T1", "S1", "1" or "01" a loaded rate; "F", "I", "N" (alone or followed by
// the same letter or '1') substitution, exempt and not subject to tax.
uint8_t ParseTax(const Job& j, const std::string& text, int* tax) {
  if (!text.empty() && (text[0] == 'F' || text[0] == 'I' || text[0] == 'N') &&
      (text.size() == 1 || text[1] == '1' || text[1] == text[0])) {
    *tax = text[0] == 'F' ? kTaxSubstitution : text[0] == 'I' ? kTaxExempt : kTaxNotSubject;
    return 0;
  }
  std::string digits = text;
  const char kind = !digits.empty() && (digits[0] == 'T' || digits[0] == 'S') ? digits[0] : 0;
  if (kind != 0) digits.erase(0, 1);
  if (!TableNumber(digits, kMaxTaxRates, tax)) return kBadField;
  auto rate = j.m.tax_rates.find(*tax);
  if (rate == j.m.tax_rates.end()) return kTaxRateNotLoaded;
  // 'T' (ICMS) and 'S' (ISS) name the kind of tax; a bare number takes the rate as loaded.
  return kind == 0 || kind == rate->second.kind ? 0 : kTaxKindMismatch;
}

uint8_t OpenReceipt(Job& j) {
  if (j.m.linked_open) return kLinkedDocumentOpen;
  if (uint8_t s = DayOpenForDocuments(j)) return s;
  OpenDay(j);
  j.m.receipt = Receipt();
  j.m.receipt.phase = Phase::kOpen;
  j.m.receipt.number = static_cast<int>(++j.m.counters.receipts);
  j.m.receipt.operation = NextOperation(j);
  j.roll += ReceiptTop(j.m, j.When());
  return kFiscalAccepted;
}

// Items may be sold, cancelled and discounted until the subtotal is adjusted or paid.
uint8_t ItemsStillOpen(const Job& j) {
  const Phase p = j.m.receipt.phase;
  if (!j.m.receipt.InProgress()) return kNoReceipt;
  return p == Phase::kOpen || p == Phase::kItems ? 0 : kPastThatStep;
}

uint8_t Sell(Job& j) {
  if (!j.m.receipt.InProgress()) {
    uint8_t opened = OpenReceipt(j);
    if (opened != kFiscalAccepted) return opened;
  } else if (uint8_t s = ItemsStillOpen(j)) {
    return s;
  }
  Item item;
  if (!Positive(j.Raw(2), kQuantityDecimals, &item.quantity) ||
      !Positive(j.Raw(3), kQuantityDecimals, &item.unit_price) || j.Text(1).empty() ||
      item.quantity > kMaxQuantity || item.unit_price > kMaxUnitPrice) {
    return kBadField;
  }
  if (uint8_t s = ParseTax(j, j.Text(4), &item.tax)) return s;
  Receipt& r = j.m.receipt;
  if (r.items.size() >= static_cast<size_t>(kMaxItems)) return kReceiptFull;
  // thousandths x thousandths is millionths; a cent is 10^4 of them. Truncated, not rounded.
  // At most kMaxItemTotal: the product of the two limits fits 64 bits many times over.
  item.total = item.quantity * item.unit_price / 10000;
  if (item.total == 0) return kBadField;  // under a cent
  item.number = static_cast<int>(r.items.size()) + 1;
  item.code = j.Text(0);
  item.description = j.Text(1);
  item.unit = j.Text(5);
  r.items.push_back(item);
  r.phase = Phase::kItems;
  j.m.day.gross += item.total;
  j.m.counters.grand_total += item.total;
  j.roll += ItemLines(item);
  return kFiscalAccepted;
}

uint8_t CancelItem(Job& j, Item* item) {
  if (item == nullptr || item->cancelled) return kNoSuchItem;
  item->cancelled = true;
  j.m.day.cancellations += item->Net();
  ++j.m.counters.items_cancelled;
  char label[32];
  std::snprintf(label, sizeof label, "ITEM %03d CANCELLED", item->number);
  j.roll += RollLine(label, FormatAmount(-item->Net()));
  return kFiscalAccepted;
}

Item* LastItem(Receipt& r) { return r.items.empty() ? nullptr : &r.items.back(); }

uint8_t CancelLastItem(Job& j) {
  if (uint8_t s = ItemsStillOpen(j)) return s;
  return CancelItem(j, LastItem(j.m.receipt));
}

uint8_t CancelNumberedItem(Job& j) {
  if (uint8_t s = ItemsStillOpen(j)) return s;
  int n = 0;
  if (!ParseWhole(j.Raw(0), &n)) return kBadField;
  Receipt& r = j.m.receipt;
  return CancelItem(j, n >= 1 && n <= static_cast<int>(r.items.size()) ? &r.items[n - 1] : nullptr);
}

// Discount on the last item sold: option '0' an amount, '1' a percentage with two decimals.
uint8_t DiscountItem(Job& j) {
  if (uint8_t s = ItemsStillOpen(j)) return s;
  const char option = j.Char(0);
  int64_t amount = 0;
  if ((option != '0' && option != '1') || !Money(j.Raw(2), &amount)) {
    return kBadField;
  }
  Item* item = LastItem(j.m.receipt);
  if (item == nullptr || item->cancelled) return kNoSuchItem;
  // A percentage of 100 % or more takes the whole item: refused before it is multiplied.
  if (option == '1' && amount >= 10000) return kDiscountTooLarge;
  const int64_t discount = option == '0' ? amount : item->total * amount / 10000;
  if (discount <= 0) return kBadField;  // a percentage too small to take a cent
  if (item->discount + discount >= item->total) return kDiscountTooLarge;
  item->discount += discount;
  j.m.day.discounts += discount;
  const std::string text = j.Text(1).empty() ? "DISCOUNT" : j.Text(1);
  char label[64];
  std::snprintf(label, sizeof label, "ITEM %03d %s", item->number, text.c_str());
  j.roll += RollLine(label, FormatAmount(-discount));
  return kFiscalAccepted;
}

// "18" surcharge and "19" discount on the subtotal; either ends the selling of items.
uint8_t AdjustSubtotal(Job& j, bool surcharge) {
  Receipt& r = j.m.receipt;
  if (!r.InProgress()) return kNoReceipt;
  if (r.phase == Phase::kPaid) return kPastThatStep;
  int64_t amount = 0;
  if (j.Char(0) != '0' || !Money(j.Raw(2), &amount)) return kBadField;
  if (r.LiveItems() == 0) return kNoSuchItem;
  if (!surcharge && amount >= r.Total()) return kDiscountTooLarge;
  if (r.phase != Phase::kTotalled) j.roll += RollLine("SUBTOTAL", FormatAmount(r.Total()));
  r.phase = Phase::kTotalled;
  (surcharge ? r.surcharge : r.discount) += amount;
  (surcharge ? j.m.day.surcharges : j.m.day.discounts) += amount;
  const std::string text = j.Text(1).empty() ? (surcharge ? "SURCHARGE" : "DISCOUNT") : j.Text(1);
  j.roll += RollLine(text, FormatAmount(surcharge ? amount : -amount));
  return kFiscalAccepted;
}

uint8_t Pay(Job& j) {
  Receipt& r = j.m.receipt;
  if (!r.InProgress()) return kNoReceipt;
  if (r.LiveItems() == 0) return kNoSuchItem;
  if (r.phase == Phase::kPaid && r.Paid() >= r.Total()) return kPastThatStep;
  int form = 0;
  int64_t amount = 0;
  if (!TableNumber(j.Raw(0), kMaxTableEntries, &form) || !Money(j.Raw(2), &amount)) {
    return kBadField;
  }
  auto name = j.m.payment_forms.find(form);
  if (name == j.m.payment_forms.end()) return kPaymentFormNotLoaded;
  if (r.phase != Phase::kPaid) j.roll += RollRule() + RollLine("TOTAL R$", FormatAmount(r.Total()));
  r.phase = Phase::kPaid;
  r.payments.push_back({form, amount, false});
  j.roll += RollLine(name->second, FormatAmount(amount));
  return kFiscalAccepted;
}

// The receipt's total per tax: each live item's net under its tax, and the subtotal's discounts
// and surcharges shared out in proportion, the last tax taking what the truncation left.
std::map<int, int64_t> TotalsByTax(const Receipt& r) {
  std::map<int, int64_t> by_tax;
  for (const Item& item : r.items) {
    if (!item.cancelled) by_tax[item.tax] += item.Net();
  }
  const int64_t net = r.ItemsNet();
  const int64_t adjust = r.surcharge - r.discount;
  int64_t shared = 0;
  size_t left = by_tax.size();
  for (auto& t : by_tax) {
    // The product of two large amounts may pass 64 bits; the share itself is below adjust.
    const int64_t share =
        --left == 0 ? adjust - shared
                    : MulDiv(adjust, t.second, net);
    shared += share;
    t.second += share;
  }
  return by_tax;
}

uint8_t Close(Job& j) {
  Receipt& r = j.m.receipt;
  if (!r.InProgress()) return kNoReceipt;
  if (r.LiveItems() == 0) return kNoSuchItem;
  if (r.Paid() < r.Total()) return kPaymentsShort;
  r.by_tax = TotalsByTax(r);
  for (const auto& t : r.by_tax) j.m.day.by_tax[t.first] += t.second;
  r.phase = Phase::kClosed;
  j.roll += ReceiptBottom(j.m, j.Text(0), j.When());
  return kFiscalAccepted;
}

// The receipt in progress, or the last one closed while it is still the last document: no
// report, non-linked or linked document came after it.
uint8_t CancelReceipt(Job& j) {
  Receipt& r = j.m.receipt;
  if (j.m.linked_open) return kLinkedDocumentOpen;
  if (!r.InProgress() && (r.phase != Phase::kClosed || r.AnyLinked())) return kNothingToActOn;
  std::string heading = RollRule();
  if (r.phase == Phase::kClosed) {
    // Cancelling a closed receipt is a document of its own, printed on the receipt's day: once
    // that day's date has passed, only its Z report is taken.
    if (ClockBehind(j)) return kClockBeforeLastZ;
    if (ZPending(j)) return kZPending;
    for (const auto& t : r.by_tax) j.m.day.by_tax[t.first] -= t.second;
    heading = RollDouble() + OperationLine(NextOperation(j), j.When());
  }
  j.m.day.cancellations += r.Total();
  ++j.m.counters.receipts_cancelled;
  r.phase = Phase::kNone;
  char label[32];
  std::snprintf(label, sizeof label, "RECEIPT %06d CANCELLED", r.number);
  j.roll += heading + RollLine(label, FormatAmount(-r.Total())) + RollDouble();
  return kFiscalAccepted;
}

// "08": mode '0' the X report, '1' the Z report, which closes the day.
uint8_t Report(Job& j) {
  const char mode = j.Char(0);
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (mode != '0' && mode != '1') return kBadField;
  if (ClockBehind(j)) return kClockBeforeLastZ;
  // The report is a document: the last receipt is no longer the last one.
  if (j.m.receipt.phase == Phase::kClosed) j.m.receipt.phase = Phase::kNone;
  if (mode == '0') {
    ++j.m.counters.x_reports;
    NextOperation(j);
    j.roll += ReportLines(j.m, 0, j.When());
    return kFiscalAccepted;
  }
  if (DayClosed(j)) return kDayClosed;
  ++j.m.counters.z_reports;
  NextOperation(j);
  // A Z report given after its day's date closes that day, and the new day is open at once.
  const int closes = ZPending(j) ? j.m.day_date : j.Today();
  j.roll += ReportLines(j.m, closes, j.When());
  j.m.last_z_date = closes;
  j.m.day_date = 0;
  j.m.day = DayTotals();
  j.m.receipt.phase = Phase::kNone;
  return kFiscalAccepted;
}

uint8_t PrintHeader(Job& j) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  return OpenReceipt(j);
}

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

uint8_t NonLinked(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  if (uint8_t s = DayOpenForDocuments(j)) return s;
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

// Days from 1970-01-01 of a civil date (the usual proleptic Gregorian formula), so dates convert
// without the C library's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// The digits of a field with its separators ('/' or ':') and filling blanks taken out.
std::string Digits(const std::string& text, char separator) {
  std::string out;
  for (char c : text) {
    if (c != separator && c != ' ') out.push_back(c);
  }
  return out;
}

// Date DDMMYYYY or DD/MM/YY (20YY), time HHMMSS or HHMM: seconds since 1970 as local time.
bool ParseClock(const std::string& date_field, const std::string& time_field, int64_t* seconds) {
  const std::string date = Digits(date_field, '/');
  const std::string time = Digits(time_field, ':');
  int64_t d = 0, t = 0;
  if ((date.size() != 6 && date.size() != 8) || (time.size() != 4 && time.size() != 6) ||
      !ParseAmount(date, 0, &d) || !ParseAmount(time, 0, &t)) {
    return false;
  }
  const int day = static_cast<int>(date.size() == 8 ? d / 1000000 : d / 10000);
  const int month = static_cast<int>(date.size() == 8 ? d / 10000 % 100 : d / 100 % 100);
  const int year = static_cast<int>(date.size() == 8 ? d % 10000 : 2000 + d % 100);
  if (time.size() == 4) t *= 100;
  const int hour = static_cast<int>(t / 10000), minute = static_cast<int>(t / 100 % 100),
            second = static_cast<int>(t % 100);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

// "22": mode '0' sets the clock; '1' and '2' (summer time on and off) are taken and change
// nothing here. All three only between a Z report (or a new memory) and the day's first
// document, so every document of a day is dated by one clock.
uint8_t SetClock(Job& j) {
  if (uint8_t s = NoDocumentOpen(j)) return s;
  // A clock behind the last document (the host's went back) may be set again, forward only.
  if (j.m.day_date != 0 && !ClockBehind(j)) return kClockOnlyAfterZ;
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
  if ((j.m.last_z_date != 0 && j.Today() < j.m.last_z_date) || ClockBehind(j)) {
    return kClockBeforeLastZ;
  }
  j.roll += "[CLOCK " + j.When() + "]\n";
  return kFiscalAccepted;
}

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

// "27", "36", "50" and "44": a slip printed under the last receipt, open until "45". Each slip
// goes with one payment by its form in that receipt, for no more than that payment.
uint8_t Linked(Job& j, int form_field, int amount_field, int text_field, int sequence_field) {
  Receipt& r = j.m.receipt;
  if (r.InProgress()) return kReceiptOpen;
  if (uint8_t s = DayOpenForDocuments(j)) return s;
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

uint8_t Dispatch(Job& j, int code) {
  switch (code) {
    case 5:
      return Sell(j);
    case 6:
      return CancelLastItem(j);
    case 7:
      return CancelReceipt(j);
    case 8:
      return Report(j);
    case 9:
      return Close(j);
    case 10:
      return Pay(j);
    case 11:
      return PrintHeader(j);
    case 13:
      return LoadCliche(j);
    case 15:
      return LoadTaxRate(j, false);
    case 17:
      return CancelNumberedItem(j);
    case 18:
      return AdjustSubtotal(j, true);
    case 19:
      return AdjustSubtotal(j, false);
    case 20:
      return DiscountItem(j);
    case 22:
      return SetClock(j);
    case 23:
      return LoadForm(j, &j.m.payment_forms, "PAYMENT FORM");
    case 24:
      return LoadForm(j, &j.m.non_linked_forms, "NON-FISCAL FORM");
    case 25:
      return LoadTaxRate(j, true);
    case 27:
      return Linked(j, 0, 2, 3, -1);
    case 36:
      return Linked(j, 0, 3, 4, -1);
    case 42:
      return NonLinked(j);
    case 44:
      return Linked(j, 1, -1, 2, 0);
    case 45:
      return EndLinked(j);
    case 50:
      return Linked(j, 0, 2, 5, -1);
    default:
      return kBadField;
  }
}

// The loads of tables and the clock print no document of their own.
bool IsTableLoad(int code) {
  return code == 13 || code == 15 || code == 22 || code == 23 || code == 24 || code == 25;
}

const char* const kFiscalCodes[] = {"04", "05", "06", "07", "08", "09", "10", "11",
                                    "13", "15", "17", "18", "19", "20", "22", "23",
                                    "24", "25", "27", "36", "42", "44", "45", "50"};

}  // namespace

int64_t HostLocalSeconds() {
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int64_t PrinterTime(const FiscalMemory& memory, int64_t host_local_s) {
  const int64_t s = host_local_s + memory.clock_offset_s;
  // Civil date from days since 1970 (the inverse of DaysFromCivil).
  const int64_t z = (s >= 0 ? s : s - 86399) / 86400 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  const int64_t sec = s - (z - 719468) * 86400;
  return ((year * 100 + month) * 100 + day) * 1000000 + (sec / 3600) * 10000 +
         (sec / 60 % 60) * 100 + sec % 60;
}

bool IsFiscalCode(const std::string& code) {
  for (const char* c : kFiscalCodes) {
    if (code == c) return true;
  }
  return false;
}

uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll) {
  const std::string code = frame.size() >= 4 ? frame.substr(2, 2) : std::string();
  const tamrisk::CommandLayout* layout = tamrisk::FindLayout(code.c_str());
  if (layout == nullptr || static_cast<int>(frame.size()) != layout->send_len()) return kBadField;
  Job job{*memory, frame, *layout, host_local_s, *roll};
  const int number = (code[0] - '0') * 10 + (code[1] - '0');
  const uint8_t status = Dispatch(job, number);
  if (status != kFiscalAccepted) return status;
  // One place for every limit: a frame that would take a total or counter past what its
  // register shows is refused, whatever the command.
  if (!WithinLimits(*memory)) return kTotalFull;
  if (!IsTableLoad(number)) memory->last_document = std::max(memory->last_document, job.Now());
  return status;
}

}  // namespace ecfsim
