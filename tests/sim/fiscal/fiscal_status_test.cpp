// The status bytes of the fiscal mode: one table, one byte and one meaning per refusal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fiscal_status.h"

namespace {

// One byte per kind of refusal, each with its own meaning, and none that the driver could
// mistake for one of its result codes (1..29) or for a printer still busy (10).
TEST(FiscalStatusTest, EveryRefusalHasItsOwnByteAndMeaning) {
  std::set<uint8_t> bytes;
  std::set<std::string> meanings;
  for (size_t i = 0; i < ecfsim::kFiscalStatusCount; ++i) {
    const uint8_t* s = &ecfsim::kFiscalStatusTable[i].byte;
    EXPECT_TRUE(bytes.insert(*s).second) << int(*s);
    EXPECT_TRUE(meanings.insert(ecfsim::FiscalStatusMeaning(*s)).second) << int(*s);
    EXPECT_STRNE(ecfsim::FiscalStatusMeaning(*s), "unknown status") << int(*s);
    EXPECT_TRUE(*s > 29) << int(*s);
  }
  EXPECT_EQ(bytes.size(), 31u);
  EXPECT_STREQ(ecfsim::FiscalStatusMeaning(10), "unknown status");
}

}  // namespace
