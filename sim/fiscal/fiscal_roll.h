// The printed side of the fiscal mode: a receipt as a customer reads it, the X and Z reports and
// the linked documents, as lines of the paper roll (roll_lines.h).
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/fiscal_memory.h"
#include "fiscal/roll_lines.h"

namespace ecfsim {

// The printer's own number, printed on authentications.
constexpr char kPrinterNumber[] = "ECFSIM 000001";

// The first line of every document: its operation number and when it was printed.
std::string OperationLine(int64_t operation, const std::string& when);

// The top of a receipt: the cliché lines, the time and the receipt number.
std::string ReceiptTop(const FiscalMemory& memory, const std::string& when);
// One sold item: number, code and description; quantity x unit price, tax and total.
std::string ItemLines(const Item& item);
// The end of a closed receipt: change, the tax summary per rate, the message and its number.
std::string ReceiptBottom(const FiscalMemory& memory, const std::string& message,
                          const std::string& when);
// An X report (z_day 0) or the Z report closing the day z_day (YYYYMMDD) of the day's totals
// and the counters; the memory's operation counter already counts the report.
std::string ReportLines(const FiscalMemory& memory, int z_day, const std::string& when);
// The tax owed on base cents at a rate in hundredths of a percent, truncated to the cent. The
// product is taken in 128 bits: a base of 18 digits at any rate below 100 % gives a tax below it.
int64_t TaxOn(int64_t base, int64_t rate_hundredths);

}  // namespace ecfsim
