// The benchmark's groups of rows, one file each; the number in the table says which goal a row
// measures. Every group adds its rows (bench::AddRow) whether or not it could measure them.
#pragma once

#include <string>
#include <vector>

#include "harness.h"
#include "sim_printer.h"

namespace bench {

// 1, 2 and 6: exchanges against the bare exchange and pyserial, rounds taken once for all three.
struct ExchangeRounds {
  std::vector<double> bare, off, on, py, py_bare;
  std::vector<double> ratio_off, ratio_on, ratio_py, overhead_vs_py;
  long allocations = 0;
  long commands = 0;
  long bare_rss = 0;
  RowRounds driver_rounds;  // the mix rounds (bare, driver, traced driver)
  RowRounds py_rounds;      // the pyserial rounds
};

ExchangeRounds MeasureExchanges(const Options& o, const std::string& device);
void ExchangeRows(const Options& o, const ExchangeRounds& e, const std::string& device,
                  const std::string& dir);
// 1: the driver's own work per command, without any line.
void DriverWorkRow();
// 6: heap allocations and peak memory.
void MemoryRows(const Options& o, const ExchangeRounds& e, const std::string& device);

// 3: the 20-item receipt at 9600 baud against its wire time (rows_wire.cpp).
void WireRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
              const std::string& dir);

// 4 and 5: a capture's throughput and idle tail, and the report's status wait (rows_capture.cpp).
void CaptureRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir);
void ReportWaitRow(const Options& o, ecfsim::SimPrinter& printer, const std::string& device);

// 7: the Windows builds under Wine (rows_wine.cpp).
void WineRows(const Options& o, const std::string& device);

// 8 and 9: the network link through ser2net, and ecfsim --listen (rows_network.cpp).
void NetworkRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir);
void ListenRow(const Options& o, const std::string& device, const std::string& dir);

// 10: the simulator's page open beside a status exchange (rows_page.cpp).
void PageRow(const Options& o);

}  // namespace bench
