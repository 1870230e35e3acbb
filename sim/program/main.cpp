// ecfsim: the simulated fiscal printer as a program, for tests that run outside the test process
// (shell scripts, the driver under Wine) and for rehearsals without a printer. The first line on
// stdout is where it is: the device path, or the port map entry of its TCP port; with --web, the
// second is the address of its page.
#include <cstdio>
#include <string>
#include <vector>

#include "fiscal/printer_clock.h"
#include "os/stop_signal.h"
#include "printer/sim_printer.h"
#include "program/cli_options.h"
#include "web/page_server.h"

int main(int argc, char** argv) {
  ecfsim::PrepareStop();  // before any thread starts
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
  // The page watches from the first frame on, so it starts first; its address is said second.
  ecfsim::web::PageServer page(&printer, [&printer](const std::vector<std::string>& args,
                                                    std::string* why) {
    return ecfsim::ApplyBehaviourOptions(args, &printer, why);
  });
  if (options.web.port >= 0 && !page.Start(options.web, &error)) {
    std::fprintf(stderr, "ecfsim: %s\n", error.c_str());
    return 1;
  }
  printer.Listen(options.listen);
  if (!printer.Start(&error)) {
    std::fprintf(stderr, "ecfsim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", printer.device_path().c_str());
  if (options.web.port >= 0) {
    page.SetLine(printer.device_path());
    std::printf("page: %s\n", page.Address().c_str());
    if (page.open_to_network()) {
      std::fprintf(stderr, "ecfsim: the page is open to the network on %s: whoever has its address "
                   "can change how the printer answers\n", options.web.host.c_str());
    }
  }
  std::fflush(stdout);
  ecfsim::WaitForStop(options.stdin_lifetime);
  printer.Stop();
  page.Stop();
  return 0;
}
