#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "port.h"

namespace norrivel {

namespace {

HANDLE g_port = INVALID_HANDLE_VALUE;
constexpr DWORD kWriteTimeoutMs = 5000;

// "COMn" is opened as \\.\COMn, the one form that works for every port number.
std::string PortName(const char* device) {
  if (_strnicmp(device, "COM", 3) == 0 && std::isdigit(static_cast<unsigned char>(device[3]))) {
    return std::string("\\\\.\\") + device;
  }
  return device;
}

void Configure(HANDLE port) {
  DCB dcb;
  std::memset(&dcb, 0, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  // A failure here is not fatal: a pseudo-terminal behind an emulated COM port refuses the modem
  // line settings, yet carries the bytes.
  if (GetCommState(port, &dcb)) {
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    SetCommState(port, &dcb);
  }
}

// Reads return at once with what has arrived, and wait up to timeout_ms when nothing has.
void SetReadTimeout(DWORD timeout_ms) {
  COMMTIMEOUTS t;
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = MAXDWORD;
  t.ReadTotalTimeoutConstant = timeout_ms;
  t.WriteTotalTimeoutMultiplier = 0;
  t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
  SetCommTimeouts(g_port, &t);
}

}  // namespace

bool PortOpen(const char* device) {
  PortClose();
  HANDLE port = CreateFileA(PortName(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  Configure(port);
  g_port = port;
  SetReadTimeout(kWriteTimeoutMs);
  return true;
}

void PortClose() {
  if (g_port != INVALID_HANDLE_VALUE) CloseHandle(g_port);
  g_port = INVALID_HANDLE_VALUE;
}

bool PortIsOpen() { return g_port != INVALID_HANDLE_VALUE; }

void PortDiscardInput() {
  if (g_port != INVALID_HANDLE_VALUE) PurgeComm(g_port, PURGE_RXCLEAR);
}

bool PortWrite(const char* data, int len) {
  while (len > 0) {
    DWORD written = 0;
    if (!WriteFile(g_port, data, static_cast<DWORD>(len), &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    len -= static_cast<int>(written);
  }
  return true;
}

// Some serial ports (Wine's on a pseudo-terminal among them) end such a read at once when nothing
// has arrived; the read is then repeated in short steps until something comes or the time-out has
// passed, so that an empty read lasts its time-out as a real line's does.
int PortRead(char* data, int max, int timeout_ms) {
  SetReadTimeout(static_cast<DWORD>(timeout_ms));
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(g_port, data, static_cast<DWORD>(max), &got, nullptr)) return -1;
    if (got > 0 || GetTickCount() - start >= static_cast<DWORD>(timeout_ms)) {
      return static_cast<int>(got);
    }
    Sleep(10);
  }
}

}  // namespace norrivel
