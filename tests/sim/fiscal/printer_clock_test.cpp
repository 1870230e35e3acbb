// The printer's clock: dates as the calendar has them, without the host's time zone.
#include <gtest/gtest.h>

#include <utility>

#include "printer_clock.h"

namespace {

// The date comes as eight digits or as slashed day/month/year with a two- or four-digit year, and
// the time as six or four digits with or without colons. Each expected value is the moment as
// YYYYMMDDHHMMSS.
TEST(PrinterClockTest, ConvertsBothWaysAcrossLeapDaysCenturiesAndBefore1970) {
  struct Case {
    const char* date;
    const char* time;
    int64_t printer_time;
  };
  // The cases include 31/12/1969, just before 1970, and 29/02/2000, a leap day in a century year.
  // They also include 01/03/2100, where March follows 28 February in a century that is not a leap
  // year.
  const Case cases[] = {
      {"01011970", "000000", 19700101000000}, {"14/12/26", "10:00", 20261214100000},
      {"29022024", "235959", 20240229235959}, {"29/02/2000", "0000", 20000229000000},
      {"31121969", "235959", 19691231235959}, {"01032100", "120000", 21000301120000},
  };
  // With the memory as constructed, PrinterTime gives back each parsed moment unchanged.
  ecfsim::FiscalMemory m;
  for (const Case& c : cases) {
    int64_t seconds = 0;
    ASSERT_TRUE(ecfsim::ParseClock(c.date, c.time, &seconds)) << c.date;
    EXPECT_EQ(ecfsim::PrinterTime(m, seconds), c.printer_time) << c.date;
  }
  m.clock_offset_s = -60;  // the printer's clock a minute behind the host's
  // Second 0 is 01/01/1970 00:00:00, and an offset of -60 moves it back to 23:59:00 on 31/12/1969.
  EXPECT_EQ(ecfsim::PrinterTime(m, 0), 19691231235900);
  EXPECT_EQ(ecfsim::ClockText(20261214093005), "14/12/2026 09:30:05");
}

TEST(PrinterClockTest, RefusesDatesAndTimesThatDoNotExist) {
  // Every pair here is refused. The first two are 29 February in 2026 and in 1900, neither of them
  // a leap year. The rest are 31 April, day 0, month 13, hour 24, minute 60, a seven-digit date, a
  // five-digit time, dashes and an empty date.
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

}  // namespace
