// The printer's end of its line, whatever carries the bytes: a pseudo-terminal (POSIX) or a TCP
// listener (raw or Telnet with the COM port option). The printer's rules, roll and recording see
// only bytes in and bytes out.
#pragma once

#include <atomic>
#include <string>

namespace ecfsim {

class Line {
 public:
  static constexpr int kTimeout = -1;   // ReadByte: nothing arrived in time
  static constexpr int kLineGone = -2;  // ReadByte: the line was closed or failed

  virtual ~Line() = default;

  // One byte (0..255) from the line, waiting up to timeout_ms; or kTimeout / kLineGone.
  virtual int ReadByte(int timeout_ms) = 0;
  // Writes all bytes, waiting while the line is full; gives up (false) when stop turns true or
  // the line fails.
  virtual bool Write(const std::string& bytes, const std::atomic<bool>& stop) = 0;
  // Closes the line: whoever is on the other end sees it hang up, and nobody new gets on.
  virtual void Close() = 0;
  // What the driver opens: a device path, or a port map entry such as tcp://127.0.0.1:4001.
  virtual std::string Where() const = 0;
};

}  // namespace ecfsim
