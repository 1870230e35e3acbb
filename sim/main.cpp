// ecfsim: the simulated fiscal printer as a program, for tests that run outside the test process
// (shell scripts, the driver under Wine). The first line on stdout is the device path.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli_options.h"
#include "fiscal_rules.h"
#include "sim_printer.h"

namespace {

void IgnoreSignal(int) {}

// SIGTERM and SIGINT are blocked in every thread and taken with sigtimedwait. A handler is
// installed first because a shell starts background jobs with SIGINT ignored, and an ignored
// signal is discarded instead of left pending.
sigset_t BlockStopSignals() {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);  // whoever read the device path may have closed our stdout
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

bool StopSignalArrived(const sigset_t& set, long wait_ms) {
  timespec wait{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
  return sigtimedwait(&set, nullptr, &wait) > 0;
}

// True once stdin is at its end (or failed); waits up to wait_ms for something to read.
bool StdinEnded(int wait_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return false;
  char buffer[256];
  return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

void RunUntilStopped(const sigset_t& stop_signals, bool stdin_lifetime) {
  for (;;) {
    if (stdin_lifetime) {
      if (StdinEnded(100)) return;
      if (StopSignalArrived(stop_signals, 0)) return;
    } else if (StopSignalArrived(stop_signals, 200)) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t stop_signals = BlockStopSignals();  // before any thread starts
  ecfsim::SimPrinter printer;
  ecfsim::CliOptions options;
  std::string error;
  if (!ecfsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &printer,
                                &options, &error)) {
    std::fprintf(stderr, "ecfsim: %s\n%s", error.c_str(), ecfsim::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(ecfsim::kUsage, stdout);
    return 0;
  }
  if (!options.record_file.empty() && !printer.SetRecordFile(options.record_file)) {
    std::fprintf(stderr, "ecfsim: cannot open %s\n", options.record_file.c_str());
    return 1;
  }
  if (!options.roll_file.empty() && !printer.SetRollFile(options.roll_file)) {
    std::fprintf(stderr, "ecfsim: cannot open %s\n", options.roll_file.c_str());
    return 1;
  }
  const int64_t offset = options.clock_offset_s;
  if (options.fiscal && !printer.EnableFiscal(options.state_file, &error, [offset] {
        return ecfsim::HostLocalSeconds() + offset;
      })) {
    std::fprintf(stderr, "ecfsim: %s\n", error.c_str());
    return 1;
  }
  if (!printer.Start(&error)) {
    std::fprintf(stderr, "ecfsim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", printer.device_path().c_str());
  std::fflush(stdout);
  RunUntilStopped(stop_signals, options.stdin_lifetime);
  printer.Stop();
  return 0;
}
