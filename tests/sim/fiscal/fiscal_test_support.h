// What the fiscal tests share: a clock the test sets, the frames that load a memory's tables, and
// a state file in a directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fiscal_memory.h"
#include "test_line.h"

namespace fiscaltest {

using simtest::BuildFrame;

constexpr int64_t kMonday = 1797242400;  // 14/12/2026 10:00:00 on the host's local clock
constexpr int64_t kDay = 86400;

using Frames = std::vector<std::string>;

inline std::string Sale(const char* qty, const char* price, const char* tax = "T1",
                        const char* desc = "ARROZ TIPO 1 5KG") {
  return BuildFrame("05", {"7891000100103", desc, qty, price, tax, "UN", "0"});
}

// Two payment forms, rates 01 (ICMS 18 %) and 02 (ICMS 7 %), a non-linked document.
inline Frames Tables() {
  return {
      BuildFrame("23", {"1", "DINHEIRO"}), BuildFrame("23", {"2", "CARTAO"}),
      BuildFrame("15", {"1", "1800"}),     BuildFrame("25", {"2", "0700", "T"}),
      BuildFrame("24", {"1", "SANGRIA"}),
  };
}

inline Frames Join(Frames a, const Frames& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A memory with something in every part, which the rules could have reached: a closed receipt
// with a cancelled item, discounts, a slip and its linked document still open, summer time, and
// the day's totals under three taxes. Every counter and total has a value of its own.
inline ecfsim::FiscalMemory RichMemory() {
  using ecfsim::Phase;
  ecfsim::FiscalMemory m;
  m.clock_offset_s = -1800;
  m.last_z_date = 20261213;
  m.day_date = 20261214;
  m.last_document = 20261214101500;
  m.cliche[0] = "MERCADO EXEMPLO";
  m.cliche[1] = "RUA 10% \t\xe7";
  m.tax_rates[1] = {1800, 'T'};
  m.tax_rates[2] = {700, 'T'};
  m.tax_rates[3] = {500, 'S'};
  m.payment_forms[1] = "DINHEIRO";
  m.payment_forms[2] = "CARTAO CREDITO";
  m.non_linked_forms[1] = "SANGRIA";
  m.non_linked_forms[4] = "SUPRIMENTO";
  ecfsim::Receipt& r = m.receipt;
  r.phase = Phase::kClosed;
  r.number = 7;
  r.operation = 24;
  r.discount = 150;
  r.surcharge = 50;
  r.items.push_back({1, "7891000100103", "ARROZ", "UN", 1, 1000, 23900, 2390, 0, false});
  r.items.push_back({2, "", "FEIJAO 1%", "KG", 1, 2000, 8490, 1698, 0, true});
  r.items.push_back({3, "C 3", "CAFE", "UN", 2, 453, 39900, 1807, 100, false});
  r.payments.push_back({1, 2500, false});
  r.payments.push_back({2, 1997, true});
  r.by_tax = {{1, 2300}, {2, 1697}};
  m.linked_open = true;
  m.reprint_slip = 28;  // the slip open
  m.summer_time = true;
  m.counters = {7, 1, 2, 3, 4, 5, 6, 98765, 28, 2};
  m.grand_total_at_z = 98765 - 7520;
  m.day.gross = 7520;  // the items sold and the surcharge
  m.day.cancellations = 1698;
  m.day.discounts = 300;
  m.day.surcharges = 50;
  m.day.non_linked = 500;
  m.day.by_tax = {{1, 2327}, {2, 3000}, {17, 95}, {18, 100}};
  return m;
}

}  // namespace fiscaltest

// A state file path in a new directory, removed after the test.
class StateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ecfsim-state-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/fiscal.state";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};
