// Serial port over a POSIX terminal device (a real UART or a pseudo-terminal).
#pragma once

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

  uint32_t TakeLineErrors();
  bool ReadCounters(ErrorCounts* counts) const;
  bool CtsHeld() const;

  int fd_ = -1;
  PortTimeouts timeouts_;
  ErrorCounts seen_;
};

}  // namespace tamrisk
