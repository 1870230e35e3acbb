// When a read ends under the Windows read time-outs: the two "return at once" modes, the total
// limit, the interval after the latest byte, and limits too large for the clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/read_deadline.h"

namespace tamrisk::testing {
namespace {

constexpr uint32_t kMax = 0xFFFFFFFFu;
constexpr uint64_t kNever = ReadDeadline::kNever;
constexpr uint64_t kStart = 5'000'000;  // microseconds: the read begins 5 s into the clock
constexpr int64_t kNoBytes = -1;

struct Case {
  const char* what;
  PortTimeouts timeouts;  // interval, multiplier, constant (ms)
  uint32_t count;
  int64_t bytes_after_ms;  // bytes come this long after the start; kNoBytes: none
  uint64_t end;            // when the read ends, microseconds; kNever: nothing limits it
};

const Case kCases[] = {
    // The driver's own: 100 ms interval, 100 ms a byte, the command's seconds.
    {"total before any byte", {100, 100, 2000}, 1, kNoBytes, kStart + 2'100'000},
    {"interval after a byte", {100, 100, 2000}, 10, 500, kStart + 600'000},
    {"total sooner than the interval", {100, 100, 2000}, 1, 2050, kStart + 2'100'000},
    {"interval 0: the total alone", {0, 100, 2000}, 10, 500, kStart + 3'000'000},
    {"interval MAXDWORD: the total alone", {kMax, 100, 2000}, 10, 500, kStart + 3'000'000},
    {"no total: no limit before a byte", {100, 0, 0}, 10, kNoBytes, kNever},
    {"no total: the interval after a byte", {100, 0, 0}, 10, 700, kStart + 800'000},
    {"nothing set: no limit", {0, 0, 0}, 10, 700, kNever},
    {"at once, nothing queued", {kMax, 0, 0}, 10, kNoBytes, kStart},
    {"at once, bytes queued", {kMax, 0, 0}, 10, 0, kStart},
    {"first byte within the constant", {kMax, kMax, 800}, 10, kNoBytes, kStart + 800'000},
    {"after the first byte, at once", {kMax, kMax, 800}, 10, 300, kStart + 300'000},
    {"first-byte mode, constant 0", {kMax, kMax, 0}, 10, kNoBytes, kStart},
    {"constant MAXDWORD: the total",
     {kMax, kMax, kMax},
     1,
     kNoBytes,
     kStart + 2 * uint64_t{kMax} * 1000},
    {"a total beyond the clock", {0, kMax, kMax}, kMax, kNoBytes, kNever},
};

TEST(ReadDeadline, EndsAsTheWindowsReadTimeoutsSay) {
  for (const Case& c : kCases) {
    ReadDeadline deadline(c.timeouts, c.count, kStart);
    if (c.bytes_after_ms != kNoBytes) {
      deadline.BytesArrived(kStart + static_cast<uint64_t>(c.bytes_after_ms) * 1000);
    }
    EXPECT_EQ(deadline.End(), c.end) << c.what;
    if (c.end == kNever) {
      EXPECT_EQ(deadline.Left(kStart), kNever) << c.what;
    } else {
      EXPECT_EQ(deadline.Left(c.end), 0u) << c.what;
      EXPECT_EQ(deadline.Left(c.end + 1), 0u) << c.what;
      if (c.end > kStart) {
        EXPECT_EQ(deadline.Left(kStart), c.end - kStart) << c.what;
      }
    }
  }
}

// The interval runs from the latest bytes: a stream with pauses shorter than the interval goes on.
TEST(ReadDeadline, EveryArrivalStartsTheIntervalAgain) {
  ReadDeadline deadline(PortTimeouts{100, 100, 10000}, 100, kStart);
  for (uint64_t at = kStart; at < kStart + 5'000'000; at += 90'000) {
    deadline.BytesArrived(at);
    EXPECT_EQ(deadline.End(), at + 100'000);
  }
}

}  // namespace
}  // namespace tamrisk::testing
