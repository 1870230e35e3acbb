// Amounts, quantities and rates as the fiscal mode reads them from frames and prints them.
#include "amounts.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
  std::string field;
  int decimals;
  bool ok;
  int64_t value;
};

TEST(AmountsTest, ParseAmountTakesDecimalCommaBlanksAndZerosAndNothingElse) {
  const ParseCase cases[] = {
      {"     23,90", 2, true, 2390},
      {"23,9", 2, true, 2390},     // fewer decimals are filled with zeros
      {"0023,90", 2, true, 2390},  // leading zeros
      {"23", 2, true, 2300},       // no comma: whole units
      {"  0,00", 2, true, 0},
      {"1,000", 3, true, 1000},
      {"  0,453", 3, true, 453},
      {"9999999", 3, true, 9999999000},
      {"123456789012345", 0, true, 123456789012345},
      {"", 2, false, 0},
      {"         ", 2, false, 0},
      {"23,901", 2, false, 0},  // more decimals than the unit has
      {"1,0000", 3, false, 0},
      {"1234567890123456", 0, false, 0},  // too many digits
      {"123456789012345,6", 2, false, 0},
      {"-1,00", 2, false, 0},  // signs
      {"+1,00", 2, false, 0},
      {"1.234,56", 2, false, 0},  // no thousands separator
      {"23.90", 2, false, 0},     // a decimal point is not a decimal comma
      {"2 3,90", 2, false, 0},    // blank inside
      {",50", 2, false, 0},
      {"5,", 2, false, 0},
      {"1,2,3", 2, false, 0},
      {"12a", 2, false, 0},  // garbage
      {"\t12", 2, false, 0},
      {std::string("12\0", 3), 2, false, 0},
      {"1,5", 0, false, 0},  // a whole number has no decimals
  };
  for (const ParseCase& c : cases) {
    int64_t value = -1;
    EXPECT_EQ(ecfsim::ParseAmount(c.field, c.decimals, &value), c.ok) << "[" << c.field << "]";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "[" << c.field << "]";
    }
  }
}

TEST(AmountsTest, RatesAreHundredthsWithoutCommaAndDecimalWithIt) {
  const ParseCase cases[] = {
      {"1800", 0, true, 1800}, {"0700", 0, true, 700}, {"7,5", 0, true, 750},
      {"   0", 0, true, 0},    {"18%", 0, false, 0},   {"7,505", 0, false, 0},
  };
  for (const ParseCase& c : cases) {
    int64_t value = -1;
    EXPECT_EQ(ecfsim::ParseRate(c.field, &value), c.ok) << "[" << c.field << "]";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "[" << c.field << "]";
    }
  }
}

TEST(AmountsTest, FormatGroupsThousandsAndKeepsTheSign) {
  EXPECT_EQ(ecfsim::FormatAmount(123456), "1.234,56");
  EXPECT_EQ(ecfsim::FormatAmount(100000000), "1.000.000,00");
  EXPECT_EQ(ecfsim::FormatAmount(-100), "-1,00");
  EXPECT_EQ(ecfsim::FormatAmount(5), "0,05");
  EXPECT_EQ(ecfsim::FormatAmount(0), "0,00");
  EXPECT_EQ(ecfsim::FormatAmount(453, 3), "0,453");
  EXPECT_EQ(ecfsim::FormatPrice(23900), "23,90");
  EXPECT_EQ(ecfsim::FormatPrice(5499), "5,499");
}

}  // namespace
