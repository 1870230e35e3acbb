// The driver on the system platform, against a simulated printer on a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_printer.h"

namespace tamrisk::e2e {

class DriverOnPty : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Which fiscal connection library the driver loads: the stand-in, or one that does not exist.
  void UseFiscalLibrary(bool present);
  // The day's trace file, as stored.
  std::string Trace() const;
  // The trace switch that the next open reads, written to settings.ini as a person would.
  void StoreTraceSwitch(const std::string& text) const;
  // The settings file, as stored.
  std::string Settings() const;

  ecfsim::SimPrinter printer;
  std::string device;
  std::string home;  // the driver's state directory for this test
};

// The day's trace file in the state directory home, as stored.
std::string TodaysTrace(const std::string& home);
// The trace switch that the next open reads, written to home's settings.ini as a person would.
void WriteTraceSwitch(const std::string& home, const std::string& text);

// Text cut or padded with blanks to width, on the left or the right.
std::string Left(const std::string& text, size_t width);
std::string Right(const std::string& text, size_t width);
// The frame header: ESC 'f' and the code.
std::string Hdr(const char* code);

// A TCP connection to 127.0.0.1:port, as another terminal makes one; -1 when refused.
int ConnectTo(int port);
// The TCP port of a port map entry ("tcp://127.0.0.1:4001", "rfc2217://[::1]:2217?hold"), read
// as the driver reads it; -1 for an entry that names no server.
int PortOf(const std::string& entry);

}  // namespace tamrisk::e2e
