/*
 * Builds the paper-roll text of fiscal documents: the top and bottom of a receipt, one block per
 * sold item, the X and Z reports, and the operation line each of these starts with. Every function
 * reads a FiscalMemory without changing it and returns lines made with the roll_lines helpers, so
 * a receipt reads as ReceiptTop, one ItemLines per item, then ReceiptBottom. Amounts print through
 * FormatAmount from integer cents, and counters print as six zero-padded digits.
 */
#include "fiscal/fiscal_roll.h"

#include <cstdio>

#include "fiscal/amounts.h"

namespace ecfsim {

namespace {

std::string Count(const char* label, int64_t n) {
  char digits[32];
  // Six digits match kMaxCount, e.g. 42 prints as 000042; the 32-byte buffer holds any 64-bit
  // value.
  std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(n));
  return RollLine(label, digits);
}

std::string RateText(const FiscalMemory& memory, int tax) {
  auto it = memory.tax_rates.find(tax);
  // A tax number with no entry in tax_rates shows "-" instead of a percentage.
  if (it == memory.tax_rates.end()) return "-";
  return FormatAmount(it->second.hundredths) + "%";
}

}  // namespace

std::string OperationLine(int64_t operation, const std::string& when) {
  char number[32];
  std::snprintf(number, sizeof number, "OPERATION %06lld", static_cast<long long>(operation));
  return RollLine(number, when);
}

int64_t TaxOn(int64_t base, int64_t rate_hundredths) {
  // Worked case: a base of 10000 cents at 1800 hundredths gives 10000 * 1800 / 10000 = 1800 cents;
  // any fraction of a cent is dropped.
  return MulDiv(base, rate_hundredths, 10000);  // the product may pass 64 bits
}

std::string ReceiptTop(const FiscalMemory& memory, const std::string& when) {
  std::string out = RollDouble();
  for (const std::string& line : memory.cliche) {
    // Empty cliché lines are skipped, so a cliché never loaded adds no line above the rule.
    if (!line.empty()) out += Centered(line);
  }
  char number[32];
  // The receipt number is padded to six digits, like the counters, e.g. receipt 7 prints as
  // RECEIPT 000007.
  std::snprintf(number, sizeof number, "RECEIPT %06d", memory.receipt.number);
  out += RollRule() + OperationLine(memory.receipt.operation, when) + RollLine("", number) +
         Centered("FISCAL RECEIPT");
  out += "ITEM CODE DESCRIPTION\n" + RollLine("QTY UN x UNIT PRICE TAX", "TOTAL") + RollRule();
  return out;
}

std::string ItemLines(const Item& item) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", item.number);
  std::string out = WrapRoll(std::string(number) + " " + item.code + " " + item.description);
  std::string detail = "    " + FormatAmount(item.quantity, kQuantityDecimals) + " " + item.unit +
                       " x " + FormatPrice(item.unit_price) + " " + TaxName(item.tax);
  return out + RollLine(detail, FormatAmount(item.total));
}

std::string ReceiptBottom(const FiscalMemory& memory, const std::string& message,
                          const std::string& when) {
  const Receipt& r = memory.receipt;
  // Change is payments minus the receipt total, in cents, e.g. 5000 paid on a 4350 total prints
  // 650 cents.
  std::string out = RollLine("CHANGE", FormatAmount(r.Paid() - r.Total())) + RollRule();
  char line[96];
  // Heading and rows share one format, so the columns line up; the 96-byte buffer is wider than
  // the 49 characters the widths add up to.
  std::snprintf(line, sizeof line, "%-6s %9s %15s %15s\n", "TAX", "RATE", "BASE", "AMOUNT");
  out += line;
  for (const auto& t : r.by_tax) {
    auto rate = memory.tax_rates.find(t.first);
    int64_t tax = rate == memory.tax_rates.end() || t.first > kMaxTaxRates
                      ? 0
                      : TaxOn(t.second, rate->second.hundredths);
    std::snprintf(line, sizeof line, "%-6s %9s %15s %15s\n", TaxName(t.first).c_str(),
                  RateText(memory, t.first).c_str(), FormatAmount(t.second).c_str(),
                  FormatAmount(tax).c_str());
    out += line;
  }
  out += RollRule();
  // An empty message adds no line between the rule and the closing number.
  if (!message.empty()) out += WrapRoll(message);
  char number[32];
  std::snprintf(number, sizeof number, "RECEIPT %06d CLOSED", r.number);
  return out + RollLine(number, when) + RollDouble();
}

namespace {

// YYYYMMDD as DD/MM/YYYY.
std::string DateText(int yyyymmdd) {
  char text[16];
  // The day is the last two digits, the month the two before them, and the year what remains.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", yyyymmdd % 100, yyyymmdd / 100 % 100,
                yyyymmdd / 10000);
  return text;
}

}  // namespace

std::string ReportLines(const FiscalMemory& memory, int z_day, const std::string& when) {
  // z_day 0 selects the X report; any other value makes it the Z report for that day and adds the
  // DAY line and the closing line.
  const bool z = z_day != 0;
  const DayTotals& d = memory.day;
  const Counters& c = memory.counters;
  // The operation counter prints as it stands, which is why the memory must already count the
  // report.
  std::string out = RollDouble() + OperationLine(c.operations, when);
  out += Centered(z ? "Z REPORT" : "X REPORT");
  if (z) out += RollLine("DAY", DateText(z_day));
  out += RollLine("GRAND TOTAL AT LAST Z", FormatAmount(memory.grand_total_at_z));
  out += RollLine("GRAND TOTAL", FormatAmount(c.grand_total));
  out += RollLine("GROSS SALES", FormatAmount(d.gross));
  out += RollLine("CANCELLATIONS", FormatAmount(d.cancellations));
  out += RollLine("DISCOUNTS", FormatAmount(d.discounts));
  out += RollLine("SURCHARGES", FormatAmount(d.surcharges));
  out += RollLine("NET SALES", FormatAmount(d.Net()));
  out += RollLine("NON-LINKED DOCUMENTS", FormatAmount(d.non_linked));
  out += RollRule();
  // One line per tax the day's closed receipts used, with its rate or "-" when it has none.
  for (const auto& t : d.by_tax) {
    out += RollLine(TaxName(t.first) + " " + RateText(memory, t.first), FormatAmount(t.second));
  }
  // The rule under the tax block is printed only when there was a block, so an empty day has no
  // double rule.
  if (!d.by_tax.empty()) out += RollRule();
  out += Count("RECEIPTS", c.receipts) + Count("RECEIPTS CANCELLED", c.receipts_cancelled);
  out += Count("ITEMS CANCELLED", c.items_cancelled) + Count("X REPORTS", c.x_reports);
  out += Count("Z REPORTS", c.z_reports) + Count("LINKED DOCUMENTS", c.linked_documents);
  out += Count("NON-LINKED DOCUMENTS", c.non_linked_documents);
  out += Count("MANAGEMENT REPORTS", c.management_reports);
  out += Count("OPERATIONS", c.operations);
  if (z) out += Centered("DAY " + DateText(z_day) + " CLOSED");
  return out + RollDouble();
}

}  // namespace ecfsim
