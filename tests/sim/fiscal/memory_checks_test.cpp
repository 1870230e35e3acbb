// The checks of a memory read from its file: content no printer could have reached is refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fiscal_memory.h"
#include "fiscal_printer.h"
#include "fiscal_test_support.h"
#include "memory_checks.h"
#include "memory_file.h"

namespace {

using ecfsim::FiscalPrinter;

// The receipt of the memory closed, paid `paid` and its total shared as `share` under rate 01;
// the day's total under that rate as a closed receipt leaves it.
void CloseReceipt(ecfsim::FiscalMemory* m, int64_t paid, int64_t share) {
  // Only payment form 1 is kept, at the amount given, so a case can pay less than the total or
  // split the total unevenly across taxes by passing different numbers.
  m->receipt.phase = ecfsim::Phase::kClosed;
  m->receipt.payments = {{1, paid, false}};
  m->receipt.by_tax = {{1, share}};
  // This puts 1000 under rate 01 for the day, equal to day.gross in the base memory. With no
  // receipt in progress, the day's gross sales must come from the day's taxes alone, and the
  // closed base below passes only because of this line.
  m->day.by_tax = {{1, 1000}};
}

// Files a running printer could never have written are refused like damaged ones.
TEST_F(StateFileTest, AFileWithImpossibleContentIsRefusedAndLeftAsItIs) {
  using Mutation = void (*)(ecfsim::FiscalMemory*);
  // Each label is printed when its case fails. Each mutation runs on a fresh copy of the valid
  // memory below, and a lambda with no captures converts to the Mutation pointer.
  const std::pair<const char*, Mutation> cases[] = {
      {"negative grand total", [](ecfsim::FiscalMemory* m) { m->counters.grand_total = -1; }},
      {"more receipts cancelled than receipts",
       [](ecfsim::FiscalMemory* m) { m->counters.receipts_cancelled = 3; }},
      {"receipt numbered past the counter", [](ecfsim::FiscalMemory* m) { m->receipt.number = 9; }},
      {"day sales above the grand total", [](ecfsim::FiscalMemory* m) { m->day.gross = 5000; }},
      {"a Z date without a Z report", [](ecfsim::FiscalMemory* m) { m->counters.z_reports = 0; }},
      {"an item whose total is not its quantity times its price",
       [](ecfsim::FiscalMemory* m) { m->receipt.items[0].total = 1; }},
      {"a grand total past its register",
       [](ecfsim::FiscalMemory* m) { m->counters.grand_total = ecfsim::kMaxTotal + 1; }},
      {"a tax rate of 100 %", [](ecfsim::FiscalMemory* m) { m->tax_rates[1].hundredths = 10000; }},
      {"day sales that are not the sum of the day's taxes and the receipt in progress",
       [](ecfsim::FiscalMemory* m) { m->day.gross = 900; }},
      {"a day with a receipt but no date", [](ecfsim::FiscalMemory* m) { m->day_date = 0; }},
      {"an operation counter behind the documents",
       [](ecfsim::FiscalMemory* m) { m->counters.operations = 2; }},
      {"an operation counter ahead of every document",
       [](ecfsim::FiscalMemory* m) { m->counters.operations = 5; }},
      {"a receipt in progress that is not the last one opened",
       [](ecfsim::FiscalMemory* m) { m->receipt.number = 1; }},
      {"a last document before the day's date",
       [](ecfsim::FiscalMemory* m) { m->last_document = 20261213235959; }},
      {"a clock more than a hundred years off",
       [](ecfsim::FiscalMemory* m) { m->clock_offset_s = ecfsim::kMaxClockOffset + 1; }},
      // What the checks of the previous versions let through.
      {"a grand total raised by 0,90",
       [](ecfsim::FiscalMemory* m) { m->counters.grand_total += 90; }},
      {"day sales with a receipt counter of 0",
       [](ecfsim::FiscalMemory* m) {
         // The receipt in progress is dropped, so the only sales left are the day's.
         m->receipt = ecfsim::Receipt();
         m->counters.receipts = m->counters.receipts_cancelled = 0;
         // The operation counter is kept consistent with a Z report as the only document left, so
         // the zero receipt counter stands as the sole fault.
         m->counters.operations = 1;  // the Z report
         // Rate 01 still sums to the day's gross of 1000, so that check does not refuse first.
         m->day.by_tax = {{1, 1000}};
       }},
      {"a closed receipt paid less than its total",
       [](ecfsim::FiscalMemory* m) { CloseReceipt(m, 500, 1000); }},
      {"tax shares that do not add up to the receipt's total",
       [](ecfsim::FiscalMemory* m) { CloseReceipt(m, 1000, 900); }},
      {"a slip open with no slip printed",
       [](ecfsim::FiscalMemory* m) {
         CloseReceipt(m, 1000, 1000);
         // The base memory has no slip to reprint, so nothing lies behind this open linked
         // document.
         m->linked_open = true;
       }},
      {"the day's date before the last Z's",
       [](ecfsim::FiscalMemory* m) { m->day_date = 20261212; }},
      {"the day's date the last Z's", [](ecfsim::FiscalMemory* m) { m->day_date = 20261213; }},
      {"a management report open beside a receipt",
       [](ecfsim::FiscalMemory* m) {
         m->report_open = true;
         // The report counter and the operation count (3 to 4) are raised together, so the only
         // fault is the report open beside the receipt.
         m->counters.management_reports = 1;
         m->counters.operations = 4;
       }},
      {"an item under a tax rate never loaded",
       [](ecfsim::FiscalMemory* m) { m->receipt.items[0].tax = 2; }},
      {"a receipt paid before any payment",
       [](ecfsim::FiscalMemory* m) { m->receipt.phase = ecfsim::Phase::kPaid; }},
      {"five authentications left",
       [](ecfsim::FiscalMemory* m) {
         m->authentication = {3, 1000, 5};
       }},
  };
  ecfsim::FiscalMemory good;  // a receipt in progress after a Z report
  good.last_z_date = 20261213;
  good.tax_rates[1] = {1800, 'T'};
  // The grand total of 3000 is grand_total_at_z (2000) plus day.gross (1000). The 0,90 case breaks
  // exactly that sum.
  good.counters = {2, 1, 0, 0, 1, 0, 0, 3000};
  good.receipt.phase = ecfsim::Phase::kItems;
  good.receipt.number = 2;
  // Its total of 1000 is quantity 1000 times price 10000 over 10000, like RichMemory's 1000 ×
  // 23900 giving 2390.
  good.receipt.items.push_back({1, "", "PAO", "UN", 1, 1000, 10000, 1000, 0, false});
  good.receipt.operation = 3;
  // The receipt in progress carries the same operation number as the counter. The cases 2 and 5
  // fall on either side of it.
  good.counters.operations = 3;  // receipt, Z, receipt
  // Day sales of 1000 equal the empty day taxes plus this receipt's 1000. The case at 900 breaks
  // this.
  good.day.gross = 1000;
  good.grand_total_at_z = 2000;
  good.day_date = 20261214;
  good.last_document = 20261214100000;
  std::string error;
  // The base must pass on its own, or every refusal below would prove nothing about its mutation.
  ASSERT_TRUE(ecfsim::CheckMemory(good, &error)) << error;
  ecfsim::FiscalMemory closed = good;  // the cases that close the receipt break one thing each
  CloseReceipt(&closed, 1000, 1000);
  ASSERT_TRUE(ecfsim::CheckMemory(closed, &error)) << error;
  for (const auto& c : cases) {
    ecfsim::FiscalMemory bad = good;
    c.second(&bad);
    // SaveMemory writes the checksum for the mutated content. A refusal therefore has to come from
    // the content checks, which the message below confirms.
    const std::string text = ecfsim::SaveMemory(bad);
    ASSERT_TRUE(ecfsim::WriteFileAtomically(path_, text, &error)) << error;
    FiscalPrinter fiscal;
    EXPECT_FALSE(fiscal.UseStateFile(path_, &error)) << c.first;
    EXPECT_NE(error.find("impossible content"), std::string::npos) << c.first << ": " << error;
    // A file that is refused must stay byte for byte as written.
    EXPECT_EQ(simtest::ReadFile(path_), text) << c.first;
  }
}

}  // namespace
