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

// Files a running printer could never have written are refused like damaged ones.
TEST_F(StateFileTest, AFileWithImpossibleContentIsRefusedAndLeftAsItIs) {
  using Mutation = void (*)(ecfsim::FiscalMemory*);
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
  };
  ecfsim::FiscalMemory good;
  good.last_z_date = 20261213;
  good.tax_rates[1] = {1800, 'T'};
  good.counters = {2, 1, 0, 0, 1, 0, 0, 3000};
  good.receipt.phase = ecfsim::Phase::kItems;
  good.receipt.number = 2;
  good.receipt.items.push_back({1, "", "PAO", "UN", 1, 1000, 10000, 1000, 0, false});
  good.receipt.operation = 3;
  good.counters.operations = 3;  // receipt, Z, receipt
  good.day.gross = 1000;
  good.day_date = 20261214;
  good.last_document = 20261214100000;
  std::string error;
  ASSERT_TRUE(ecfsim::CheckMemory(good, &error)) << error;
  for (const auto& c : cases) {
    ecfsim::FiscalMemory bad = good;
    c.second(&bad);
    const std::string text = ecfsim::SaveMemory(bad);
    ASSERT_TRUE(ecfsim::WriteFileAtomically(path_, text, &error)) << error;
    FiscalPrinter fiscal;
    EXPECT_FALSE(fiscal.UseStateFile(path_, &error)) << c.first;
    EXPECT_NE(error.find("impossible content"), std::string::npos) << c.first << ": " << error;
    EXPECT_EQ(simtest::ReadFile(path_), text) << c.first;
  }
}

}  // namespace
