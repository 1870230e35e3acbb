// The rules of a receipt: its opening, items, subtotal adjustments, payments, close and
// cancellation.
#include <cstdio>

#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_roll.h"
#include "fiscal/fiscal_status.h"

namespace ecfsim::rules {

// One adjustment of the subtotal, a discount or a surcharge, as most printers take when totalling
// begins; false lets any number of each follow.
constexpr bool kOneSubtotalAdjustment = true;

namespace {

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
  if (j.m.linked_open || j.m.report_open) return kLinkedDocumentOpen;
  if (uint8_t s = DayOpenForDocuments(j.m, j.Now())) return s;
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
    const int64_t share = --left == 0 ? adjust - shared : MulDiv(adjust, t.second, net);
    shared += share;
    t.second += share;
  }
  return by_tax;
}

}  // namespace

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

// "18" surcharge and "19" discount on the subtotal; either ends the selling of items. A surcharge
// is a sale: it adds to the day's gross sales and to the grand total.
uint8_t AdjustSubtotal(Job& j, bool surcharge) {
  Receipt& r = j.m.receipt;
  if (!r.InProgress()) return kNoReceipt;
  if (r.phase == Phase::kPaid) return kPastThatStep;
  if (r.phase == Phase::kTotalled && kOneSubtotalAdjustment) return kPastThatStep;
  int64_t amount = 0;
  if (j.Char(0) != '0' || !Money(j.Raw(2), &amount)) return kBadField;
  if (r.LiveItems() == 0) return kNoSuchItem;
  if (!surcharge && amount >= r.Total()) return kDiscountTooLarge;
  if (r.phase != Phase::kTotalled) j.roll += RollLine("SUBTOTAL", FormatAmount(r.Total()));
  r.phase = Phase::kTotalled;
  if (surcharge) {
    r.surcharge += amount;
    j.m.day.surcharges += amount;
    j.m.day.gross += amount;
    j.m.counters.grand_total += amount;
  } else {
    r.discount += amount;
    j.m.day.discounts += amount;
  }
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

uint8_t Close(Job& j) {
  Receipt& r = j.m.receipt;
  if (!r.InProgress()) return kNoReceipt;
  if (r.LiveItems() == 0) return kNoSuchItem;
  if (r.Paid() < r.Total()) return kPaymentsShort;
  r.by_tax = TotalsByTax(r);
  for (const auto& t : r.by_tax) j.m.day.by_tax[t.first] += t.second;
  r.phase = Phase::kClosed;
  j.m.authentication = {r.operation, r.Total(), kAuthenticationsPerValue};
  j.roll += ReceiptBottom(j.m, j.Text(0), j.When());
  return kFiscalAccepted;
}

// The receipt in progress, or the last one closed while it is still the last document: no
// report, non-linked or linked document came after it.
uint8_t CancelReceipt(Job& j) {
  Receipt& r = j.m.receipt;
  if (j.m.linked_open || j.m.report_open) return kLinkedDocumentOpen;
  if (!r.InProgress() && (r.phase != Phase::kClosed || r.AnyLinked())) return kNothingToActOn;
  std::string heading = RollRule();
  if (r.phase == Phase::kClosed) {
    // Cancelling a closed receipt is a document of its own, printed on the receipt's day: once
    // that day's date has passed, only its Z report is taken.
    if (ClockBehind(j.m, j.Now())) return kClockBeforeLastZ;
    if (ZPending(j.m, j.Now())) return kZPending;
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

uint8_t PrintHeader(Job& j) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  return OpenReceipt(j);
}

}  // namespace ecfsim::rules
