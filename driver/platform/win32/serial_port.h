// The serial port over the Win32 communications API: synchronous handle, one DCB kept per open.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace tamrisk {

class Win32SerialPort : public SerialPort {
 public:
  ~Win32SerialPort() override;
  bool Open(const char* device) override;
  void Close() override;
  bool GetSettings(LineSettings* settings) override;
  bool SetSettings(const LineSettings& settings) override;
  bool SetTimeouts(const PortTimeouts& timeouts) override;
  bool PurgeReceive() override;
  bool PurgeTransmit() override;
  bool PurgeBoth() override;
  bool QueryStatus(PortStatus* status) override;
  bool QueryStatusParts(PortStatus* status, uint32_t parts) override;
  bool Write(const void* data, uint32_t count, uint32_t* written) override;
  bool Read(void* data, uint32_t count, uint32_t* received) override;
  bool WaitForInput(uint32_t max_ms) override;

 private:
  // One ClearCommError; the line errors it reports are kept until QueryStatus hands them out,
  // so that waiting for input does not swallow them.
  bool PollStatus(COMSTAT* comstat);
  // Applies a CTS flow change that SetSettings left pending; true when none is or it applied.
  bool ApplyPendingFlow();
  // The timeouts that SetTimeouts left pending, before the read or write that they govern.
  void TimeoutsBeforeWrite();
  void TimeoutsBeforeRead();
  void ApplyTimeouts();

  HANDLE handle_ = nullptr;  // null while closed
  DCB dcb_{};                // the port state as read by GetSettings, with our changes
  DCB applied_{};            // the port state as the port holds it
  bool dcb_read_ = false;
  DWORD pending_errors_ = 0;
  COMMTIMEOUTS timeouts_{};        // the timeouts last given
  COMMTIMEOUTS port_timeouts_{};   // the timeouts the port holds, when known
  bool timeouts_pending_ = false;  // given but not yet applied
  bool port_timeouts_known_ = false;
};

}  // namespace tamrisk
