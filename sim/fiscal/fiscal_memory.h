// The fiscal memory of the simulated printer: its tables, the receipt in progress, the day's
// totals and the counters a fiscal printer keeps. Plain data; the rules that change it are in
// fiscal_rules.h, its file in memory_file.h, its checks in memory_checks.h and its registers in
// registers.h. Amounts are integer cents, quantities and unit prices integer thousandths.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ecfsim {

constexpr int kMaxTaxRates = 16;      // tax-rate numbers 01..16
constexpr int kMaxTableEntries = 20;  // payment forms and non-linked documents 01..20
constexpr int kMaxItems = 999;        // the item number field holds three digits

// The widest values the printer takes, as the fields of a printer's own memory hold them. A frame
// that would go past them is refused, so no total ever wraps and no counter ever goes back.
constexpr int64_t kMaxQuantity = 9999999;                                // thousandths: 9999,999
constexpr int64_t kMaxUnitPrice = 999999999;                             // thousandths: 999.999,999
constexpr int64_t kMaxItemTotal = kMaxQuantity * kMaxUnitPrice / 10000;  // cents
constexpr int64_t kMaxFieldAmount = 999999999999999;  // cents: the 15 digits an amount field reads
constexpr int64_t kMaxTotal = 999999999999999999;     // cents: 18 digits, every total and register
constexpr int64_t kMaxCount = 999999;  // every counter: six digits, as receipts print
// The printer's clock runs at most a hundred years off the host's, so it is always a date.
constexpr int64_t kMaxClockOffset = 3155760000;
constexpr int kAuthenticationsPerValue = 4;  // repeats of one authentication, right after its value

// Where an item's tax goes: a loaded tax rate 1..16, or one of the fixed kinds below.
constexpr int kTaxSubstitution = 17;  // "F": tax paid earlier in the chain
constexpr int kTaxExempt = 18;        // "I"
constexpr int kTaxNotSubject = 19;    // "N"

struct TaxRate {
  int64_t hundredths = 0;  // percent, two decimals: 1800 is 18,00 %
  char kind = 'T';         // the option character of "25" ('T' from "15")
};

struct Item {
  int number = 0;
  std::string code, description, unit;
  int tax = 0;             // a tax-rate number or one of kTax*
  int64_t quantity = 0;    // thousandths
  int64_t unit_price = 0;  // thousandths of the currency
  int64_t total = 0;       // cents: quantity x unit price, truncated
  int64_t discount = 0;    // cents
  bool cancelled = false;
  int64_t Net() const { return total - discount; }
};

struct Payment {
  int form = 0;
  int64_t amount = 0;   // cents
  bool linked = false;  // a linked document (a card slip) was printed for this payment
};

// The steps of a receipt. kClosed keeps the last receipt, which may still be cancelled or have a
// linked document printed under it until another document starts.
enum class Phase { kNone, kOpen, kItems, kTotalled, kPaid, kClosed };

struct Receipt {
  Phase phase = Phase::kNone;
  int number = 0;
  int64_t operation = 0;  // the operation counter's number of this receipt
  std::vector<Item> items;
  int64_t discount = 0;   // on the subtotal, cents
  int64_t surcharge = 0;  // on the subtotal, cents
  std::vector<Payment> payments;
  std::map<int, int64_t> by_tax;  // the closed receipt's total per tax, for its cancellation

  bool InProgress() const { return phase != Phase::kNone && phase != Phase::kClosed; }
  int64_t ItemsNet() const;  // live items after their discounts
  int64_t Total() const { return ItemsNet() - discount + surcharge; }
  int64_t Paid() const;
  int LiveItems() const;
  bool AnyLinked() const;
};

struct Counters {
  int64_t receipts = 0;  // number of the last receipt opened
  int64_t receipts_cancelled = 0;
  int64_t items_cancelled = 0;
  int64_t x_reports = 0;
  int64_t z_reports = 0;
  int64_t linked_documents = 0;
  int64_t non_linked_documents = 0;
  int64_t grand_total = 0;  // cents: every item ever sold and every surcharge; never decreases
  int64_t operations = 0;   // number of the last document of any kind: receipts, reports,
                            // linked and non-linked documents, cancellations of a closed receipt
  int64_t management_reports = 0;  // non-fiscal reports of free text
};

// What the day has done so far; cleared by the Z report.
struct DayTotals {
  int64_t gross = 0;          // every item sold and every subtotal surcharge: what the grand
                              // total grew by since the last Z report
  int64_t cancellations = 0;  // cancelled items and receipts
  int64_t discounts = 0;
  int64_t surcharges = 0;         // part of gross, shown apart
  int64_t non_linked = 0;         // amounts of non-linked documents (not sales)
  std::map<int, int64_t> by_tax;  // closed receipts per tax, subtotal adjustments shared out
  int64_t Net() const { return gross - cancellations - discounts; }
};

// The value the printer may authenticate ("29"): that of the last document, a closed receipt or a
// non-linked document, while no other document followed it.
struct Authentication {
  int64_t operation = 0;  // the document's operation number; 0: nothing to authenticate
  int64_t value = 0;      // cents
  int left = 0;           // authentications still allowed
};

struct FiscalMemory {
  int64_t clock_offset_s = 0;  // the printer's clock minus the host's local time
  bool summer_time = false;    // the clock is an hour ahead for summer time ("22" mode '1')
  int last_z_date = 0;         // YYYYMMDD of the last Z report; 0 before the first
  int day_date = 0;            // YYYYMMDD of the day's first document (a receipt, a non-linked
                               // document); 0 until one is printed
  int64_t last_document = 0;   // YYYYMMDDHHMMSS of the last document printed; 0 before any
  std::string cliche[3];
  std::map<int, TaxRate> tax_rates;
  std::map<int, std::string> payment_forms;
  std::map<int, std::string> non_linked_forms;
  Receipt receipt;           // in progress, or the last one closed
  bool linked_open = false;  // a linked document is printing until "45"
  bool report_open = false;  // a management report is printing until "45"
  int64_t reprint_slip = 0;  // the operation number of the last slip while it may be reprinted
  Authentication authentication;
  Counters counters;
  int64_t grand_total_at_z = 0;  // the grand total as the last Z report left it
  DayTotals day;
};

// The name of a tax for the roll: "T01".."T16", "F", "I", "N".
std::string TaxName(int tax);

}  // namespace ecfsim
