// The registers a register read answers: each from its row of the table, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fiscal_test_support.h"
#include "registers.h"

namespace {

constexpr int64_t kMorning = 20261214101530;  // the printer's clock, YYYYMMDDHHMMSS

TEST(RegistersTest, EachRegisterAnswersItsOwnValue) {
  const ecfsim::FiscalMemory m = fiscaltest::RichMemory();
  const std::pair<int, int64_t> expected[] = {
      {1, 98765}, {2, 7},         {3, 1},     {4, 2},      {5, 3},    {6, 4},         {7, 5},
      {8, 6},     {9, 28},        {10, 7520}, {11, 1698},  {12, 300}, {13, 50},       {14, 5522},
      {15, 500},  {16, 2},        {20, 3997}, {21, 4497},  {22, 3},   {31, 2327},     {32, 3000},
      {33, 0},    {46, 0},        {47, 95},   {48, 100},   {49, 0},   {50, 14122026}, {51, 101530},
      {52, 0},    {53, 13122026}, {54, 1},    {55, 91245},
  };
  for (const auto& e : expected) {
    char field[8], answer[64];
    std::snprintf(field, sizeof field, "%03d", e.first);
    std::snprintf(answer, sizeof answer, "%03d=%026lld", e.first, static_cast<long long>(e.second));
    EXPECT_EQ(ecfsim::ReadRegister(m, field, kMorning), answer);
  }
}

// Every number of the table answers, every other one is unknown; the field may carry blanks.
TEST(RegistersTest, NumbersOutsideTheTableAreUnknown) {
  const ecfsim::FiscalMemory m = fiscaltest::RichMemory();
  int known = 0;
  for (int n = 0; n < 1000; ++n) {
    char field[8];
    std::snprintf(field, sizeof field, "%03d", n);
    const std::string answer = ecfsim::ReadRegister(m, field, kMorning);
    ASSERT_EQ(answer.size(), 30u);
    if (ecfsim::FindRegister(n) != nullptr) {
      ++known;
      EXPECT_EQ(answer[3], '=') << n;
    } else {
      EXPECT_EQ(answer, std::string(field) + "?UNKNOWN REGISTER          ") << n;
    }
  }
  EXPECT_EQ(known, 44);  // 001..016, 020..022, 031..055
  EXPECT_EQ(ecfsim::ReadRegister(m, " 9 ", kMorning), "009=00000000000000000000000028");
  EXPECT_EQ(ecfsim::ReadRegister(m, "x1", kMorning), "x1 ?UNKNOWN REGISTER          ");
}

// 052 says what the rules say of a sale after the Z report: closed until the printer's date
// passes the day of the last Z.
TEST(RegistersTest, DayClosedFollowsThePrintersDate) {
  ecfsim::FiscalMemory m = fiscaltest::RichMemory();
  EXPECT_EQ(ecfsim::ReadRegister(m, "052", 20261213235959), "052=00000000000000000000000001");
  EXPECT_EQ(ecfsim::ReadRegister(m, "052", 20261214000000), "052=00000000000000000000000000");
  m.last_z_date = 0;  // no Z report yet
  EXPECT_EQ(ecfsim::ReadRegister(m, "052", 20261213000000), "052=00000000000000000000000000");
}

}  // namespace
