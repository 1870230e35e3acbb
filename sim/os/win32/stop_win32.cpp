/*
 * Blocks in WaitForStop until a console control event or, when asked, the end of stdin sets one
 * manual-reset event; PrepareStop must run first, since both paths signal that event.
 */
#include <windows.h>

#include "os/stop_signal.h"

namespace ecfsim {

namespace {

HANDLE stop_event = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  SetEvent(stop_event);
  // TRUE marks the event handled, so the system does not end the process itself.
  return TRUE;
}

// Reads stdin to its end (or failure), then says stop.
DWORD WINAPI WatchStdin(void*) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  SetEvent(stop_event);
  return 0;
}

}  // namespace

void PrepareStop() {
  stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WaitForStop(bool stdin_lifetime) {
  if (stdin_lifetime) {
    const HANDLE watcher = CreateThread(nullptr, 0, WatchStdin, nullptr, 0, nullptr);
    if (watcher != nullptr) CloseHandle(watcher);
  }
  WaitForSingleObject(stop_event, INFINITE);
}

}  // namespace ecfsim
