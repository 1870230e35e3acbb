// Serial port over a POSIX terminal device (a real UART or a pseudo-terminal).
//
// The port is the driver's alone while it is open (flock and TIOCEXCL), so within one open it
// keeps what it has learnt instead of asking the kernel again: the terminal settings read at open
// and as set since, whether the device has modem lines and line error counters at all (a
// pseudo-terminal has neither), and that the transmit queue is empty after a purge until the next
// write. A change of CTS flow control alone, which matters only when bytes move, is applied at the
// next write, read, wait or close, so that the exchange's pair of settings (CTS flow on at open,
// off for the write) costs the kernel nothing when the device already has the second.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tamrisk {

// Device path for a port name: "COMn" (any case, n >= 1) is /dev/ttyS(n-1); a name containing '/'
// is a path used as given. False for any other name or when the path does not fit in size bytes.
bool DevicePathFor(const char* name, char* out, size_t size);

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  bool Open(const char* device) override;
  void Close() override;
  bool GetSettings(LineSettings* settings) override;
  bool SetSettings(const LineSettings& settings) override;
  bool SetTimeouts(const PortTimeouts& timeouts) override;
  bool PurgeReceive() override;
  bool PurgeTransmit() override;
  bool QueryStatus(PortStatus* status) override;
  bool QueryStatusParts(PortStatus* status, uint32_t parts) override;
  bool Write(const void* data, uint32_t count, uint32_t* written) override;
  bool Read(void* data, uint32_t count, uint32_t* received) override;
  bool WaitForInput(uint32_t max_ms) override;

 private:
  // Kernel line error counters as last seen, so that a query reports only new errors.
  struct ErrorCounts {
    int frame = 0;
    int overrun = 0;
    int parity = 0;
    int brk = 0;
    int buf_overrun = 0;
  };

  int OpenOnce(const char* path, bool* busy);
  uint32_t TakeLineErrors();
  bool ReadCounters(ErrorCounts* counts) const;
  bool CtsHeld();
  bool ApplyPendingFlow();

  int fd_ = -1;
  PortTimeouts timeouts_;
  ErrorCounts seen_;
  termios applied_{};  // what the device holds: read at open, then as this port set it
  termios wanted_{};   // what SetSettings asked for; differs from applied_ at most in CRTSCTS
  bool has_counters_ = false;     // TIOCGICOUNT worked at open
  bool is_terminal_ = false;      // the device's settings could be read at open
  bool has_modem_lines_ = false;  // TIOCMGET has not failed in this open
  bool out_queue_empty_ = false;  // purged, and nothing written since
  bool in_queue_known_ = false;   // bytes were seen queued for reading, and none read since
};

}  // namespace tamrisk
