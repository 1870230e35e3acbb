// The fiscal day: when a new document may start.
#include <gtest/gtest.h>

#include "fiscal_day.h"
#include "fiscal_status.h"

namespace {

// The day's rules in the order a new document meets them: a clock behind the last document
// first, then a day closed by its Z, then a day whose date has passed without one.
TEST(FiscalDayTest, ANewDocumentMeetsTheClockTheZAndThePendingZInThatOrder) {
  ecfsim::FiscalMemory m;
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261214100000), 0);
  m.last_z_date = 20261214;
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261214235959), ecfsim::kDayClosed);
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261215000000), 0);
  m.day_date = 20261215;
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261215235959), 0);
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261216000000), ecfsim::kZPending);
  m.last_document = 20261216080000;
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261216075959), ecfsim::kClockBeforeLastZ);
  m.day_date = 0;
  m.last_z_date = 20261216;
  EXPECT_TRUE(ecfsim::DayClosed(m, 20261216090000));
  EXPECT_EQ(ecfsim::DayOpenForDocuments(m, 20261216075959), ecfsim::kClockBeforeLastZ);
}

}  // namespace
