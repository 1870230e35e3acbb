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
  timeouts_pending_ = false;
  port_timeouts_known_ = false;
  return true;
}

void Win32SerialPort::Close() {
  if (!handle_) return;
  // The settings and timeouts given stay with the port after the close.
  ApplyPendingFlow();
  if (timeouts_pending_) ApplyTimeouts();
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
  applied_ = dcb;
  dcb_read_ = true;
  settings->baud = dcb_.BaudRate;
  settings->byte_size = dcb_.ByteSize;
  settings->parity = dcb_.Parity;
  settings->stop_bits = dcb_.StopBits;
  settings->parity_check = dcb_.fParity != 0;
  settings->cts_flow = dcb_.fOutxCtsFlow != 0;
  return true;
}

// Only CTS flow control differing from what the port holds is left pending: it takes effect when
// bytes next move or CTS is looked at (ApplyPendingFlow), and a second change before then (the
// open sets it, a write without CTS flow clears it) may undo it without a call. Any other change
// is applied at once, so that a port that cannot take the line settings fails here.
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
  DCB flow_as_applied = dcb;
  flow_as_applied.fOutxCtsFlow = applied_.fOutxCtsFlow;
  if (std::memcmp(&flow_as_applied, &applied_, sizeof dcb) == 0) {
    dcb_ = dcb;
    return true;
  }
  if (!SetCommState(handle_, &dcb)) return false;
  dcb_ = dcb;
  applied_ = dcb;
  return true;
}

bool Win32SerialPort::ApplyPendingFlow() {
  if (!handle_) return false;
  if (!dcb_read_ || dcb_.fOutxCtsFlow == applied_.fOutxCtsFlow) return true;
  DCB dcb = dcb_;
  if (!SetCommState(handle_, &dcb)) return false;
  applied_ = dcb_;
  return true;
}

// The timeouts take effect at the next read, or at the next write when the port's write timeouts
// differ from them: the open gives the channel's timeouts and every read its own limit a moment
// later, and a port that already holds what a call would set is not set again. A port that
// refuses them keeps its own, as before.
bool Win32SerialPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (!handle_) return false;
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = timeouts.interval_ms;
  t.ReadTotalTimeoutMultiplier = timeouts.total_multiplier_ms;
  t.ReadTotalTimeoutConstant = timeouts.total_constant_ms;
  t.WriteTotalTimeoutMultiplier = timeouts.write_multiplier_ms;
  t.WriteTotalTimeoutConstant = timeouts.write_constant_ms;
  timeouts_ = t;
  timeouts_pending_ = true;
  return true;
}

void Win32SerialPort::ApplyTimeouts() {
  timeouts_pending_ = false;
  if (port_timeouts_known_ && std::memcmp(&port_timeouts_, &timeouts_, sizeof timeouts_) == 0)
    return;
  COMMTIMEOUTS t = timeouts_;
  port_timeouts_known_ = SetCommTimeouts(handle_, &t) != 0;
  port_timeouts_ = timeouts_;
}

void Win32SerialPort::TimeoutsBeforeWrite() {
  if (!timeouts_pending_) return;
  if (!port_timeouts_known_) {
    port_timeouts_known_ = GetCommTimeouts(handle_, &port_timeouts_) != 0;
  }
  if (!port_timeouts_known_ ||
      port_timeouts_.WriteTotalTimeoutMultiplier != timeouts_.WriteTotalTimeoutMultiplier ||
      port_timeouts_.WriteTotalTimeoutConstant != timeouts_.WriteTotalTimeoutConstant) {
    ApplyTimeouts();
  }
}

void Win32SerialPort::TimeoutsBeforeRead() {
  if (timeouts_pending_) ApplyTimeouts();
}

bool Win32SerialPort::PurgeReceive() { return handle_ && PurgeComm(handle_, PURGE_RXCLEAR) != 0; }

bool Win32SerialPort::PurgeTransmit() { return handle_ && PurgeComm(handle_, PURGE_TXCLEAR) != 0; }

bool Win32SerialPort::PurgeBoth() {
  return handle_ && PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR) != 0;
}

bool Win32SerialPort::PollStatus(COMSTAT* comstat) {
  if (!handle_) return false;
  DWORD errors = 0;
  if (!ClearCommError(handle_, &errors, comstat)) return false;
  pending_errors_ |= errors;
  return true;
}

bool Win32SerialPort::QueryStatus(PortStatus* status) {
  return QueryStatusParts(status, kStatusAll);
}

// fCtsHold tells of the flow control the port holds: a pending change goes first.
bool Win32SerialPort::QueryStatusParts(PortStatus* status, uint32_t parts) {
  if ((parts & kStatusCtsHold) && !ApplyPendingFlow()) return false;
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
  bool ok = handle_ && ApplyPendingFlow();
  if (ok) TimeoutsBeforeWrite();
  ok = ok && WriteFile(handle_, data, count, &done, nullptr) != 0;
  if (written) *written = done;
  return ok;
}

bool Win32SerialPort::Read(void* data, uint32_t count, uint32_t* received) {
  DWORD done = 0;
  bool ok = handle_ && ApplyPendingFlow();
  if (ok) TimeoutsBeforeRead();
  ok = ok && ReadFile(handle_, data, count, &done, nullptr) != 0;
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
  ApplyPendingFlow();  // a failure shows in the queries below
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
