// The fiscal memory's own sums: what a receipt totals and what a tax is called on the roll.
#include <gtest/gtest.h>

#include "fiscal_memory.h"

namespace {

// Item A counts 1000 less its 100 discount and C counts 500, while B is cancelled, so ItemsNet is
// 900 + 500 = 1400 and LiveItems is 2; Total takes the receipt's discount off and adds its
// surcharge, 1400 − 200 + 50 = 1250.
TEST(FiscalMemoryTest, AReceiptTotalsItsLiveItemsAfterDiscountsAndItsAdjustments) {
  ecfsim::Receipt r;
  r.items.push_back({1, "", "A", "UN", 1, 1000, 10000, 1000, 100, false});  // 9,00 net
  r.items.push_back({2, "", "B", "UN", 1, 1000, 5000, 500, 0, true});       // cancelled
  r.items.push_back({3, "", "C", "UN", 1, 2000, 2500, 500, 0, false});      // 5,00
  r.discount = 200;
  r.surcharge = 50;
  r.payments = {{1, 1000, false}, {2, 400, true}};
  EXPECT_EQ(r.ItemsNet(), 1400);
  EXPECT_EQ(r.Total(), 1250);
  // Paid adds every payment whether linked or not, 1000 + 400, and AnyLinked turns false once no
  // payment is marked linked.
  EXPECT_EQ(r.Paid(), 1400);
  EXPECT_EQ(r.LiveItems(), 2);
  EXPECT_TRUE(r.AnyLinked());
  r.payments[1].linked = false;
  EXPECT_FALSE(r.AnyLinked());
  r.phase = ecfsim::Phase::kClosed;
  EXPECT_FALSE(r.InProgress());
  r.phase = ecfsim::Phase::kPaid;
  EXPECT_TRUE(r.InProgress());
}

TEST(FiscalMemoryTest, TaxesAreNamedAsTheRollPrintsThem) {
  EXPECT_EQ(ecfsim::TaxName(1), "T01");
  EXPECT_EQ(ecfsim::TaxName(16), "T16");
  EXPECT_EQ(ecfsim::TaxName(ecfsim::kTaxSubstitution), "F");
  EXPECT_EQ(ecfsim::TaxName(ecfsim::kTaxExempt), "I");
  EXPECT_EQ(ecfsim::TaxName(ecfsim::kTaxNotSubject), "N");
}

}  // namespace
