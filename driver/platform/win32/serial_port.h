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
  bool QueryStatus(PortStatus* status) override;
  bool Write(const void* data, uint32_t count, uint32_t* written) override;
  bool Read(void* data, uint32_t count, uint32_t* received) override;
  bool WaitForInput(uint32_t max_ms) override;

 private:
  // One ClearCommError; the line errors it reports are kept until QueryStatus hands them out,
  // so that waiting for input does not swallow them.
  bool PollStatus(COMSTAT* comstat);

  HANDLE handle_ = nullptr;  // null while closed
  DCB dcb_{};                // the port state as read by GetSettings, with our changes
  bool dcb_read_ = false;
  DWORD pending_errors_ = 0;
};

}  // namespace tamrisk
