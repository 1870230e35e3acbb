/*
 * Answers register reads from one table of rows, each with a number range, its meaning and a
 * function that computes the value from the memory and the printer's time. FindRegister returns
 * the first row whose range holds the number. ReadRegister parses the field, asks that row's
 * function for the value and formats a fixed 30-byte answer. It falls back to the unknown-register
 * answer when the field is not a whole number, no row holds it, or the value is negative.
 */
#include "fiscal/registers.h"

#include <cstdio>

#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"

namespace ecfsim {

namespace {

using Memory = const FiscalMemory&;

constexpr int kFirstTaxRegister = 31;  // 031..046 the tax rates, 047 F, 048 I, 049 N

// YYYYMMDD -> DDMMYYYY, as people read dates here.
int64_t DayMonthYear(int64_t yyyymmdd) {
  // 20240305 becomes 5032024, which the 26-digit zero-padded answer shows as ...05032024; 0 stays
  // 0.
  return (yyyymmdd % 100) * 1000000 + (yyyymmdd / 100 % 100) * 10000 + yyyymmdd / 10000;
}

// Registers 031..049: the day's total under tax 1..19 (the rates, then F, I and N).
int64_t DayTotalOfTax(Memory m, int n, int64_t) {
  // Register 033 looks up tax 3; a tax with no total for the day reads 0.
  auto it = m.day.by_tax.find(n - kFirstTaxRegister + 1);
  return it == m.day.by_tax.end() ? 0 : it->second;
}

}  // namespace

// Numbers 0, 17..19, 23..30 and above 55 have no row and read as unknown; since the first matching
// row wins, a later row overlapping an earlier range would never be reached.
const RegisterRow kRegisterTable[] = {
    {1, 1, "grand total: every item sold, cancelled or not, and every surcharge",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.grand_total; }},
    {2, 2, "receipt counter: the number of the last receipt opened",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.receipts; }},
    {3, 3, "receipts cancelled",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.receipts_cancelled; }},
    {4, 4, "items cancelled",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.items_cancelled; }},
    {5, 5, "X reports", [](Memory m, int, int64_t) -> int64_t { return m.counters.x_reports; }},
    {6, 6, "Z reports", [](Memory m, int, int64_t) -> int64_t { return m.counters.z_reports; }},
    {7, 7, "linked documents",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.linked_documents; }},
    {8, 8, "non-linked documents",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.non_linked_documents; }},
    {9, 9, "operation counter: the number of the last document of any kind (see The day)",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.operations; }},
    {10, 10, "day gross sales: items sold and surcharges (the grand total less 055)",
     [](Memory m, int, int64_t) -> int64_t { return m.day.gross; }},
    {11, 11, "day cancellations",
     [](Memory m, int, int64_t) -> int64_t { return m.day.cancellations; }},
    {12, 12, "day discounts", [](Memory m, int, int64_t) -> int64_t { return m.day.discounts; }},
    {13, 13, "day surcharges", [](Memory m, int, int64_t) -> int64_t { return m.day.surcharges; }},
    {14, 14, "day net sales: gross less cancellations and discounts",
     [](Memory m, int, int64_t) -> int64_t { return m.day.Net(); }},
    {15, 15, "day total of non-linked documents",
     [](Memory m, int, int64_t) -> int64_t { return m.day.non_linked; }},
    {16, 16, "management reports",
     [](Memory m, int, int64_t) -> int64_t { return m.counters.management_reports; }},
    {20, 20, "total of the receipt in progress, or of the last one",
     [](Memory m, int, int64_t) -> int64_t { return m.receipt.Total(); }},
    {21, 21, "amount paid on that receipt",
     [](Memory m, int, int64_t) -> int64_t { return m.receipt.Paid(); }},
    {22, 22, "items of that receipt (the last item number)",
     [](Memory m, int, int64_t) -> int64_t {
       // Cancelled items stay in the list, so the size equals the number of the last item sold.
       return static_cast<int64_t>(m.receipt.items.size());
     }},
    {31, 46, "day total of tax rate 01 .. 16", DayTotalOfTax},
    {47, 47, "day total under substitution (F)", DayTotalOfTax},
    {48, 48, "day total exempt (I)", DayTotalOfTax},
    {49, 49, "day total not subject to tax (N)", DayTotalOfTax},
    {50, 50, "the printer's date, DDMMYYYY",
     [](Memory, int, int64_t t) -> int64_t { return DayMonthYear(t / 1000000); }},
    {51, 51, "the printer's time, HHMMSS",
     [](Memory, int, int64_t t) -> int64_t { return t % 1000000; }},
    {52, 52, "1 while the day is closed by the Z report, else 0",
     [](Memory m, int, int64_t t) -> int64_t { return DayClosed(m, t) ? 1 : 0; }},
    {53, 53, "the date of the day the last Z report closed, DDMMYYYY (0 before the first)",
     [](Memory m, int, int64_t) -> int64_t { return DayMonthYear(m.last_z_date); }},
    {54, 54, "1 while summer time is on, else 0",
     [](Memory m, int, int64_t) -> int64_t { return m.summer_time ? 1 : 0; }},
    {55, 55, "the grand total at the last Z report (0 before the first)",
     [](Memory m, int, int64_t) -> int64_t { return m.grand_total_at_z; }},
};

// Exported because the extern array declaration carries no size for code that walks the table.
const size_t kRegisterCount = sizeof kRegisterTable / sizeof kRegisterTable[0];

// A linear scan in table order; a number outside every range gives null.
const RegisterRow* FindRegister(int n) {
  for (const RegisterRow& row : kRegisterTable) {
    if (n >= row.first && n <= row.last) return &row;
  }
  return nullptr;
}

std::string ReadRegister(const FiscalMemory& memory, const std::string& field,
                         int64_t printer_time) {
  char text[64];
  int n = 0;
  // A field ParseWhole rejects is answered like an unknown number.
  const RegisterRow* row = ParseWhole(field, &n) ? FindRegister(n) : nullptr;
  // -1 marks a missing row, so a row's function returning a negative value also gets the unknown
  // answer.
  const int64_t value = row != nullptr ? row->value(memory, n, printer_time) : -1;
  if (value >= 0) {
    // Register 2 with 57 receipts gives "002=" and 26 digits ending in 57: 3 + 1 + 26 = 30 bytes.
    std::snprintf(text, sizeof text, "%03d=%026lld", n, static_cast<long long>(value));
  } else {
    // The field is cut or blank-padded to three bytes, then '?' and the text padded to 26, again
    // 30 bytes.
    std::snprintf(text, sizeof text, "%-3.3s?%-26s", field.c_str(), "UNKNOWN REGISTER");
  }
  // Takes exactly the 30 formatted bytes, leaving out snprintf's terminating zero.
  return std::string(text, 30);
}

}  // namespace ecfsim
