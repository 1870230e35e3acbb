// tamrisk_bench: measures the driver against what a point-of-sale developer would otherwise use,
// in one run, and prints one table (figure, baseline, ratio, goal).
//
// This process hosts the simulated printer on a pseudo-terminal; every measured exchange runs in
// a child process of its own (bench_peer, the pyserial script, the Windows program under Wine),
// so that each can be counted with strace and its peak memory read. Figures are medians of the
// rounds; each ratio is taken within a round (the same minute on a shared, noisy machine) and the
// median of those ratios is shown.
//
// Usage: tamrisk_bench [--rounds R] [--exchanges N] [--peer PATH] [--library PATH]
//                      [--python PATH --pyserial PATH [--bare-library PATH]] [--strace PATH]
//                      [--wine32 PATH --wine32-dir DIR [--wine32-emulator NAME] | --wine32-missing WHY]
//                      [--wine PATH --wine-dir DIR] [--skip-report-wait] [--only-network | --only-wine]
// --wine32-dir and --wine-dir hold tamrisk_bench_win.exe and Tamrisk.dll of the i686 and the
// x86_64 build; WINEPREFIX names a prepared prefix. --wine32-missing: why the i686 line is n/a;
// --wine32-emulator NAME: 32-bit programs run through that emulator here (no goal applies then).
//
// This file reads the options and runs the groups of rows in the table's order; each group is a
// file of its own (rows.h), measuring through the harness (harness.h).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "harness.h"
#include "rows.h"
#include "sim_printer.h"

using namespace bench;

namespace {

// False, having said why, for an argument it does not know.
bool ParseOptions(int argc, char** argv, Options* options) {
  Options& o = *options;
  const std::string here = Dirname(argv[0]);
  o.peer = here + "/tamrisk_bench_peer";
  o.library = here + "/../driver/libtamrisk.so";
  o.bare_library = here + "/libtamrisk_bench_bare.so";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--rounds") o.rounds = std::max(1, std::atoi(next().c_str()));
    else if (a == "--exchanges") o.exchanges = std::max(10, std::atoi(next().c_str()));
    else if (a == "--peer") o.peer = next();
    else if (a == "--library") o.library = next();
    else if (a == "--python") o.python = next();
    else if (a == "--pyserial") o.pyserial = next();
    else if (a == "--bare-library") o.bare_library = next();
    else if (a == "--strace") o.strace = next();
    else if (a == "--wine") o.wine = next();
    else if (a == "--wine-dir") o.wine_dir = next();
    else if (a == "--wine32") o.wine32 = next();
    else if (a == "--wine32-dir") o.wine32_dir = next();
    else if (a == "--wine32-emulator") o.wine32_emulator = next();
    else if (a == "--wine32-missing") o.wine32_missing = next();
    else if (a == "--skip-report-wait") o.report_wait = false;
    else if (a == "--only-network") o.only_network = true;
    else if (a == "--only-wine") o.only_wine = true;
    else {
      std::fprintf(stderr, "tamrisk_bench: unknown argument %s (see bench/bench_main.cpp)\n",
                   a.c_str());
      return false;
    }
  }
  return true;
}

// Every group of rows that the options ask for, in the table's order.
void MeasureRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  if (o.only_wine) {
    std::fprintf(stderr, "7: Wine\n");
    WineRows(o, device);
  } else if (!o.only_network) {
    std::fprintf(stderr, "1, 2: exchanges\n");
    ExchangeRounds e = MeasureExchanges(o, device);
    ExchangeRows(o, e, device, dir);
    DriverWorkRow();
    std::fprintf(stderr, "3: receipt against the wire\n");
    WireRows(o, printer, device, dir);
    std::fprintf(stderr, "4, 5: capture, idle\n");
    CaptureRows(o, printer, device, dir);
    ReportWaitRow(o, printer, device);
    std::fprintf(stderr, "6: memory\n");
    MemoryRows(o, e, device);
    std::fprintf(stderr, "7: Wine\n");
    WineRows(o, device);
  }
  if (!o.only_wine) {
    std::fprintf(stderr, "8: network link\n");
    NetworkRows(o, printer, device, dir);
    std::fprintf(stderr, "9: ecfsim --listen\n");
    ListenRow(o, device, dir);
    std::fprintf(stderr, "10: the simulator's page\n");
    PageRow(o);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) return 2;
  if (!Executable(o.peer) || access(o.library.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "tamrisk_bench: %s or %s is missing\n", o.peer.c_str(), o.library.c_str());
    return 1;
  }

  std::string pattern =
      std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/tamrisk-bench-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) return 1;
  const std::string dir = pattern;
  setenv("TAMRISK_HOME", dir.c_str(), 1);  // the children's trace files

  ecfsim::SimPrinter printer;
  std::string error;
  if (!printer.Start(&error)) {
    std::fprintf(stderr, "tamrisk_bench: simulated printer: %s\n", error.c_str());
    return 1;
  }
  const std::string device = printer.device_path();
  std::fprintf(stderr, "simulated printer on %s; %d rounds of %d exchanges\n", device.c_str(),
               o.rounds, o.exchanges);
  MeasureRows(o, printer, device, dir);
  printer.Stop();

  std::printf("\n");
  PrintTable();
  const std::string cmd = "rm -rf '" + dir + "'";
  (void)!system(cmd.c_str());
  return AnyRowFailed() ? 1 : 0;
}
