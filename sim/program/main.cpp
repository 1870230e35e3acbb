// ecfsim: the simulated fiscal printer as a program, for tests that run outside the test process
// (shell scripts, the driver under Wine) and for rehearsals without a printer. The first line on
// stdout is where it is: the device path, or the port map entry of its TCP port; with --web, the
// second is the address of its page.
#include <string>
#include <vector>

#include "fiscal/printer_clock.h"
#include "os/console.h"
#include "os/stop_signal.h"
#include "printer/sim_printer.h"
#include "program/cli_options.h"
#include "web/page_server.h"

namespace {

int Fail(const std::string& message) {
  ecfsim::Notice(message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ecfsim::PrepareStop();  // before any thread starts
  ecfsim::SimPrinter printer;
  ecfsim::CliOptions options;
  options.text_in_utf8 = ecfsim::TerminalTakesUtf8();
  std::string error;
  if (!ecfsim::ParseCommandLine(ecfsim::ProgramArguments(argc, argv), &printer, &options, &error)) {
    ecfsim::WriteError("ecfsim: " + error + "\n" + ecfsim::kUsage);
    return 2;
  }
  if (options.help) {
    ecfsim::WriteOut(ecfsim::kUsage);
    return 0;
  }
  if (!options.record_file.empty() && !printer.SetRecordFile(options.record_file, &error)) {
    return Fail(error);
  }
  if (!options.roll_file.empty() && !printer.SetRollFile(options.roll_file, &error)) {
    return Fail(error);
  }
  const int64_t offset = options.clock_offset_s;
  if (options.fiscal && !printer.EnableFiscal(options.state_file, &error, [offset] {
        return ecfsim::HostLocalSeconds() + offset;
      })) {
    return Fail(error);
  }
  // The page watches from the first frame on, so it starts first; its address is said second.
  ecfsim::web::PageServer page(&printer,
                               [&printer](const std::vector<std::string>& args, std::string* why) {
                                 return ecfsim::ApplyBehaviourOptions(args, &printer, why);
                               });
  const bool web = options.web.port >= 0;
  if (web && !page.Start(options.web, &error)) return Fail(error);
  printer.Listen(options.listen);
  if (!printer.Start(&error)) return Fail(error);
  ecfsim::WriteOut(printer.device_path() + "\n");
  if (web) {
    page.SetLine(printer.device_path());
    ecfsim::WriteOut("page: " + page.Address() + "\n");
    if (page.open_to_network()) {
      ecfsim::Notice("the page is open to the network on " + options.web.host +
                     ": whoever has its address can change how the printer answers");
    }
  }
  ecfsim::WaitForStop(options.stdin_lifetime);
  printer.Stop();
  page.Stop();
  return 0;
}
