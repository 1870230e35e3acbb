#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>

#include "os/stop_signal.h"

namespace ecfsim {

namespace {

sigset_t stop_signals;

void IgnoreSignal(int) {}

bool StopSignalArrived(long wait_ms) {
  timespec wait{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
  return sigtimedwait(&stop_signals, nullptr, &wait) > 0;
}

// True once stdin is at its end (or failed); waits up to wait_ms for something to read.
bool StdinEnded(int wait_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return false;
  char buffer[256];
  return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

}  // namespace

// SIGTERM and SIGINT are blocked in every thread and taken with sigtimedwait. A handler is
// installed first because a shell starts background jobs with SIGINT ignored, and an ignored
// signal is discarded instead of left pending.
void PrepareStop() {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);  // whoever read the first line may have closed our stdout
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
}

void WaitForStop(bool stdin_lifetime) {
  for (;;) {
    if (stdin_lifetime) {
      if (StdinEnded(100)) return;
      if (StopSignalArrived(0)) return;
    } else if (StopSignalArrived(200)) {
      return;
    }
  }
}

}  // namespace ecfsim
