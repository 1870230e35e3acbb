/*
 * Runs each end-to-end test against a simulated printer on a pseudo-terminal and a fresh state
 * directory, and provides helpers that build expected frames and read the state directory's files.
 * SetUp points TAMRISK_HOME at a new temporary directory, clears the NORRIVEL_ variables, resets
 * the driver state and starts the printer, whose device path the tests open. TearDown closes the
 * driver before stopping the printer and puts the system platform back.
 */
#include "e2e_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "core/driver_state.h"
#include "net/port_entry.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace tamrisk::e2e {

void DriverOnPty::SetUp() {
  std::string pattern = ::testing::TempDir() + "tamrisk-e2e-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable copy of the pattern that
  // ends in a NUL.
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back(0);
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  home = dir.data();
  setenv("TAMRISK_HOME", home.c_str(), 1);
  // Cleared so that settings from the caller's environment cannot steer the driver during the
  // test.
  for (const char* name : {"NORRIVEL_CONNECT", "NORRIVEL_PROCESS", "NORRIVEL_SHORT",
                           "NORRIVEL_POLL", "NORRIVEL_LOG", "NORRIVEL_POLL_WAIT_MS"}) {
    unsetenv(name);
  }
  ResetDriverStateForTesting();
  // By default the library is the one that does not exist; tests switch it with UseFiscalLibrary.
  UseFiscalLibrary(false);
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  device = printer.device_path();
}

void DriverOnPty::TearDown() {
  ecf_FinalizaDLL();
  printer.Stop();
  InstallPlatform(SystemPlatform());
  // The path comes from mkdtemp under the test temp directory, so single quotes hold it as one
  // shell word.
  std::string cmd = "rm -rf '" + home + "'";
  (void)!system(cmd.c_str());
}

void DriverOnPty::UseFiscalLibrary(bool present) {
  Platform p = SystemPlatform();
  p.fiscal_library = present ? NORRIVEL_LIBRARY : "libtamrisk-test-no-such-library.so";
  InstallPlatform(p);
}

std::string DriverOnPty::Trace() const { return TodaysTrace(home); }

void DriverOnPty::StoreTraceSwitch(const std::string& text) const { WriteTraceSwitch(home, text); }

std::string TodaysTrace(const std::string& home) {
  // The trace file is named by the local weekday: on a Tuesday it is home/Tue.log. A missing file
  // gives an empty string.
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ifstream in(home + "/" + kDays[local.tm_wday] + ".log", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteTraceSwitch(const std::string& home, const std::string& text) {
  // Replaces the whole file. The switch goes under the innermost of three nested section headers.
  std::ofstream(home + "/settings.ini", std::ios::binary)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=" << text << "\n";
}

std::string DriverOnPty::Settings() const {
  std::ifstream in(home + "/settings.ini", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Left(const std::string& text, size_t width) {
  // substr cuts the text to width first, so width minus the size never goes below zero.
  // Left("CONTA", 10) gives CONTA and five blanks, and Right("123,45", 14) gives eight blanks and
  // 123,45.
  std::string s = text.substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

std::string Right(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  return std::string(width - s.size(), ' ') + s;
}

std::string Hdr(const char* code) {
  // Split into two literals because "\x1bf" would be read as a single hex escape.
  return std::string("\x1b"
                     "f") +
         code;
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  // The port is given in host order and converted; a refused connection closes the socket before
  // returning -1.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PortOf(const std::string& entry) {
  PortTarget target;
  // An entry that does not parse and a device entry both give -1.
  if (!ParsePortTarget(entry.c_str(), &target, nullptr) || target.kind == PortKind::kDevice) {
    return -1;
  }
  return target.port;
}

}  // namespace tamrisk::e2e
