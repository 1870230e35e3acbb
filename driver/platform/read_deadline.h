// When a read ends under the Windows read time-outs (the COMMTIMEOUTS record, PortTimeouts here),
// for the ports whose system has no such time-outs: the POSIX serial port, the network port and
// the tests' fake port. The Win32 serial port hands the record to the system instead.
//
//   interval MAXDWORD, multiplier and constant 0    the read returns at once with what is queued
//   interval and multiplier MAXDWORD, constant      the read waits up to the constant for a first
//     below MAXDWORD                                byte, then returns with what is queued
//   anything else                                   the read ends count * multiplier + constant
//                                                   after it began (no limit when that is 0), or
//                                                   once interval passes after the latest byte
//                                                   (0 or MAXDWORD: no such limit)
//
// Times are microseconds of any clock that never steps back (a millisecond clock times 1000), so
// that a port that waits in finer steps loses nothing to rounding. Nothing here reads a clock.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tamrisk {

class ReadDeadline {
 public:
  static constexpr uint64_t kNever = UINT64_MAX;

  // A read of count bytes under timeouts, begun at now_us.
  ReadDeadline(const PortTimeouts& timeouts, uint32_t count, uint64_t now_us);

  // Bytes came at now_us: the interval runs from here.
  void BytesArrived(uint64_t now_us);
  // When the read ends as things stand; kNever when nothing limits it.
  uint64_t End() const;
  // The time left at now_us: 0 once the end has come, kNever when nothing limits the read.
  uint64_t Left(uint64_t now_us) const;

 private:
  uint64_t total_end_ = kNever;
  uint64_t interval_ = kNever;    // kNever: no interval limit
  uint64_t last_bytes_ = kNever;  // kNever: no byte yet
};

}  // namespace tamrisk
