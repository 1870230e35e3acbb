// The printer's clock and the fiscal day: dates as the calendar has them, without the host's time
// zone, and when a day takes documents.
#include <gtest/gtest.h>

#include "fiscal_day.h"
#include "fiscal_status.h"
#include "printer_clock.h"

namespace {

TEST(PrinterClockTest, ConvertsBothWaysAcrossLeapDaysCenturiesAndBefore1970) {
  struct Case {
    const char* date;
    const char* time;
    int64_t printer_time;
  };
  const Case cases[] = {
      {"01011970", "000000", 19700101000000}, {"14/12/26", "10:00", 20261214100000},
      {"29022024", "235959", 20240229235959}, {"29/02/2000", "0000", 20000229000000},
      {"31121969", "235959", 19691231235959}, {"01032100", "120000", 21000301120000},
  };
  ecfsim::FiscalMemory m;
  for (const Case& c : cases) {
    int64_t seconds = 0;
    ASSERT_TRUE(ecfsim::ParseClock(c.date, c.time, &seconds)) << c.date;
    EXPECT_EQ(ecfsim::PrinterTime(m, seconds), c.printer_time) << c.date;
  }
  m.clock_offset_s = -60;  // the printer's clock a minute behind the host's
  EXPECT_EQ(ecfsim::PrinterTime(m, 0), 19691231235900);
  EXPECT_EQ(ecfsim::ClockText(20261214093005), "14/12/2026 09:30:05");
}

TEST(PrinterClockTest, RefusesDatesAndTimesThatDoNotExist) {
  const std::pair<const char*, const char*> bad[] = {
      {"29022026", "100000"}, {"29021900", "100000"}, {"31042026", "100000"},
      {"00012026", "100000"}, {"01132026", "100000"}, {"14122026", "240000"},
      {"14122026", "106000"}, {"1412202", "100000"},  {"14122026", "10000"},
      {"14-12-26", "1000"},   {"", "1000"},
  };
  for (const auto& b : bad) {
    int64_t seconds = 0;
    EXPECT_FALSE(ecfsim::ParseClock(b.first, b.second, &seconds)) << b.first << " " << b.second;
  }
}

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
