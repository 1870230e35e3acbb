/*
 * Converts between calendar dates and a count of seconds since 1970 without the C library's time
 * zone. The host's local wall-clock time is read once, turned into seconds as if it were UTC, and
 * the memory's clock offset is added; PrinterTime turns that sum back into a YYYYMMDDHHMMSS
 * number, which ClockText prints for the roll. ParseClock reads the date and time fields of "22"
 * into the same seconds scale, so its result less HostLocalSeconds is the offset to keep.
 */
#include "fiscal/printer_clock.h"

#include <cstdio>
#include <ctime>

#include "fiscal/amounts.h"

namespace ecfsim {

namespace {

// Days from 1970-01-01 of a civil date (the usual proleptic Gregorian formula), so dates convert
// without the C library's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts the year from March, so February's leap day falls last and the month formula below
  // never sees it; 2024-02-29 becomes day 365 of year 2023.
  y -= m <= 2;
  // Floor division into 400-year eras, so years before 0 fall into the era below instead of
  // truncating toward zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// m must be 1..12 because it indexes kDays; ParseClock checks the month before calling.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// The digits of a field with its separators ('/' or ':') and filling blanks taken out.
std::string Digits(const std::string& text, char separator) {
  std::string out;
  for (char c : text) {
    if (c != separator && c != ' ') out.push_back(c);
  }
  return out;
}

}  // namespace

// The tm fields already include the host's zone and daylight time; rebuilding seconds from them
// with DaysFromCivil keeps that wall-clock reading and avoids mktime.
int64_t HostLocalSeconds() {
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int64_t PrinterTime(const FiscalMemory& memory, int64_t host_local_s) {
  const int64_t s = host_local_s + memory.clock_offset_s;
  // Civil date from days since 1970 (the inverse of DaysFromCivil).
  const int64_t z = (s >= 0 ? s : s - 86399) / 86400 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  const int64_t sec = s - (z - 719468) * 86400;
  // Packs the fields as decimal digits: 2024-03-05 14:07:09 gives 20240305140709.
  return ((year * 100 + month) * 100 + day) * 1000000 + (sec / 3600) * 10000 +
         (sec / 60 % 60) * 100 + sec % 60;
}

// Unpacks the packed digits: t / 1000000 % 100 is the day, t / 100000000 % 100 the month, t /
// 10000000000 the year, so 20240305140709 prints as 05/03/2024 14:07:09.
std::string ClockText(int64_t t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d",
                static_cast<int>(t / 1000000 % 100), static_cast<int>(t / 100000000 % 100),
                static_cast<int>(t / 10000000000), static_cast<int>(t / 10000 % 100),
                static_cast<int>(t / 100 % 100), static_cast<int>(t % 100));
  return text;
}

bool ParseClock(const std::string& date_field, const std::string& time_field, int64_t* seconds) {
  const std::string date = Digits(date_field, '/');
  const std::string time = Digits(time_field, ':');
  int64_t d = 0, t = 0;
  // Only six or eight date digits and four or six time digits are taken, each string then read as
  // one number.
  if ((date.size() != 6 && date.size() != 8) || (time.size() != 4 && time.size() != 6) ||
      !ParseAmount(date, 0, &d) || !ParseAmount(time, 0, &t)) {
    return false;
  }
  // Eight digits are DDMMYYYY and six are DDMMYY in 2000..2099: 050324 gives day 5, month 3, year
  // 2024.
  const int day = static_cast<int>(date.size() == 8 ? d / 1000000 : d / 10000);
  const int month = static_cast<int>(date.size() == 8 ? d / 10000 % 100 : d / 100 % 100);
  const int year = static_cast<int>(date.size() == 8 ? d % 10000 : 2000 + d % 100);
  // HHMM gets zero seconds: 1407 becomes 140700.
  if (time.size() == 4) t *= 100;
  const int hour = static_cast<int>(t / 10000), minute = static_cast<int>(t / 100 % 100),
            second = static_cast<int>(t % 100);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

}  // namespace ecfsim
