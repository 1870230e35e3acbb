#include "platform/win32/serial_port.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace tamrisk {

namespace {

// "COMn" (any case, digits only after the prefix): the system name \\.\COMn reaches every port
// number, where the bare name works only for COM1 to COM9.
bool IsComName(const char* device) {
  if (std::strlen(device) < 4) return false;
  if (std::toupper(static_cast<unsigned char>(device[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(device[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(device[2])) != 'M')
    return false;
  for (const char* p = device + 3; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

Win32SerialPort::~Win32SerialPort() { Close(); }

bool Win32SerialPort::Open(const char* device) {
  Close();
  char name[MAX_PATH];
  if (IsComName(device)) {
    if (std::snprintf(name, sizeof name, "\\\\.\\%s", device) >= static_cast<int>(sizeof name))
      return false;
    device = name;
  }
  // No sharing: a port that another program holds cannot be opened. No flags: synchronous I/O.
  HANDLE h =
      CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  dcb_read_ = false;
  pending_errors_ = 0;
  return true;
}

void Win32SerialPort::Close() {
  if (!handle_) return;
  CloseHandle(handle_);
  handle_ = nullptr;
  dcb_read_ = false;
  pending_errors_ = 0;
}

bool Win32SerialPort::GetSettings(LineSettings* settings) {
  if (!handle_) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle_, &dcb)) return false;
  dcb_ = dcb;
  dcb_read_ = true;
  settings->baud = dcb_.BaudRate;
  settings->byte_size = dcb_.ByteSize;
  settings->parity = dcb_.Parity;
  settings->stop_bits = dcb_.StopBits;
  settings->parity_check = dcb_.fParity != 0;
  settings->cts_flow = dcb_.fOutxCtsFlow != 0;
  return true;
}

bool Win32SerialPort::SetSettings(const LineSettings& settings) {
  if (!handle_) return false;
  if (!dcb_read_) {
    LineSettings ignored;
    if (!GetSettings(&ignored)) return false;
  }
  // Only these six fields change; DTR/RTS control, XON/XOFF and the special characters stay as
  // the port reported them.
  DCB dcb = dcb_;
  dcb.BaudRate = settings.baud;
  dcb.ByteSize = settings.byte_size;
  dcb.Parity = settings.parity;
  dcb.StopBits = settings.stop_bits;
  dcb.fParity = settings.parity_check ? 1 : 0;
  dcb.fOutxCtsFlow = settings.cts_flow ? 1 : 0;
  if (!SetCommState(handle_, &dcb)) return false;
  dcb_ = dcb;
  return true;
}

bool Win32SerialPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (!handle_) return false;
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = timeouts.interval_ms;
  t.ReadTotalTimeoutMultiplier = timeouts.total_multiplier_ms;
  t.ReadTotalTimeoutConstant = timeouts.total_constant_ms;
  t.WriteTotalTimeoutMultiplier = timeouts.write_multiplier_ms;
  t.WriteTotalTimeoutConstant = timeouts.write_constant_ms;
  return SetCommTimeouts(handle_, &t) != 0;
}

bool Win32SerialPort::PurgeReceive() { return handle_ && PurgeComm(handle_, PURGE_RXCLEAR) != 0; }

bool Win32SerialPort::PurgeTransmit() { return handle_ && PurgeComm(handle_, PURGE_TXCLEAR) != 0; }

bool Win32SerialPort::PollStatus(COMSTAT* comstat) {
  if (!handle_) return false;
  DWORD errors = 0;
  if (!ClearCommError(handle_, &errors, comstat)) return false;
  pending_errors_ |= errors;
  return true;
}

bool Win32SerialPort::QueryStatus(PortStatus* status) {
  COMSTAT comstat{};
  if (!PollStatus(&comstat)) return false;
  // The CE_ values are the LineErrorFlag values.
  status->errors = pending_errors_;
  pending_errors_ = 0;
  status->in_queue = comstat.cbInQue;
  status->out_queue = comstat.cbOutQue;
  status->cts_hold = comstat.fCtsHold != 0;
  return true;
}

bool Win32SerialPort::Write(const void* data, uint32_t count, uint32_t* written) {
  DWORD done = 0;
  bool ok = handle_ && WriteFile(handle_, data, count, &done, nullptr) != 0;
  if (written) *written = done;
  return ok;
}

bool Win32SerialPort::Read(void* data, uint32_t count, uint32_t* received) {
  DWORD done = 0;
  bool ok = handle_ && ReadFile(handle_, data, count, &done, nullptr) != 0;
  if (received) *received = done;
  return ok;
}

bool Win32SerialPort::WaitForInput(uint32_t max_ms) {
  // WaitCommEvent on a synchronous handle cannot be given a time limit, so the receive queue is
  // polled instead, sleeping between looks. GetTickCount (not GetTickCount64, which Windows XP
  // lacks) wraps after 49.7 days; the unsigned difference of two readings stays right across the
  // wrap for any wait shorter than that.
  // A failing query (a device gone) waits out the time as well, so that a caller polling in a
  // loop does not spin.
  constexpr DWORD kPollMs = 5;
  const DWORD start = GetTickCount();
  for (;;) {
    COMSTAT comstat{};
    const bool queried = PollStatus(&comstat);
    if (queried && comstat.cbInQue > 0) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= max_ms) return false;
    const DWORD left = max_ms - elapsed;
    Sleep(left < kPollMs ? left : kPollMs);
  }
}

}  // namespace tamrisk
