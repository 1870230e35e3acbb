// Measures what a point-of-sale program feels of the driver:
//   - the driver's own cost per command (library link to an in-process library that answers at
//     once), with tracing off and on, and the heap allocations made on that path;
//   - a whole round trip over a pseudo-terminal to the simulated printer (serial link);
//   - with --report-wait, the processor time spent while the driver waits for a report to end.
// Usage: tamrisk_bench [--report-wait]
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/driver_state.h"
#include "platform/platform.h"
#include "sim_printer.h"
#include "tamrisk.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(size_t size) {
  g_allocations++;
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// A fiscal connection library living in this process: it answers every frame with '!' at once.
int TAMRISK_CALL Connect(char*) { return 1; }
int TAMRISK_CALL Process(const char*, int, char* reply, int* len, int, int) {
  std::memset(reply, '!', static_cast<size_t>(*len));
  return 0;
}
int TAMRISK_CALL Close() { return 0; }

class InProcessLibrary : public tamrisk::ModuleLoader {
 public:
  void* Load(const char*) override { return this; }
  void* Symbol(void*, const char* name) override {
    if (std::strcmp(name, "FiscalConnection") == 0) return reinterpret_cast<void*>(&Connect);
    if (std::strcmp(name, "ProcessFiscalCmd") == 0) return reinterpret_cast<void*>(&Process);
    if (std::strcmp(name, "FechaPorta") == 0) return reinterpret_cast<void*>(&Close);
    return nullptr;
  }
  void Free(void*) override {}
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Sale() {
  return ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0");
}

void DriverCost(bool trace, int count) {
  ecf_LogSerial(trace ? "1" : "0");
  long before = g_allocations;
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (Sale() != ECF_OK) std::printf("  unexpected result\n");
  }
  double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
  std::printf("  sale command, library link, trace %-3s: %9.0f ns/command, %ld heap allocations "
              "in %d commands\n",
              trace ? "on" : "off", ns, g_allocations - before, count);
}

void LibraryLink(const std::string& home) {
  static InProcessLibrary library;
  tamrisk::Platform p = tamrisk::SystemPlatform();
  p.modules = &library;
  tamrisk::InstallPlatform(p);
  setenv("TAMRISK_HOME", home.c_str(), 1);
  ecf_InicializaDLL("COM9");
  DriverCost(false, 200000);
  DriverCost(true, 20000);
  ecf_LogSerial("0");
  ecf_FinalizaDLL();
}

void SerialLink() {
  ecfsim::SimPrinter printer;
  std::string error;
  if (!printer.Start(&error)) {
    std::printf("  simulated printer: %s\n", error.c_str());
    return;
  }
  tamrisk::Platform p = tamrisk::SystemPlatform();
  p.fiscal_library = "libtamrisk-bench-no-library.so";
  tamrisk::InstallPlatform(p);
  if (ecf_InicializaDLL(printer.device_path().c_str()) != ECF_OK) {
    std::printf("  open failed\n");
    return;
  }
  const int count = 2000;
  double cpu = CpuSeconds();
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) Sale();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / count;
  std::printf("  sale command, serial link over a pty: %6.3f ms/command round trip "
              "(open, configure, purge, write 100 bytes, read 1, close), %.3f ms processor\n",
              ms, (CpuSeconds() - cpu) * 1000 / count);

  printer.SetPacing(true);
  start = Clock::now();
  for (int i = 0; i < 50; ++i) Sale();
  ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 50;
  std::printf("  the same with the line paced at 9600 baud: %6.1f ms/command\n", ms);
  printer.SetPacing(false);

  ecf_FinalizaDLL();
  printer.Stop();
}

// The report's status wait: the printer stays busy for the first status poll, so the driver
// waits just over 15 s before polling again. Processor time spent meanwhile should be near zero.
void ReportWait() {
  ecfsim::SimPrinter printer;
  std::string error;
  if (!printer.Start(&error)) return;
  tamrisk::Platform p = tamrisk::SystemPlatform();
  p.fiscal_library = "libtamrisk-bench-no-library.so";
  tamrisk::InstallPlatform(p);
  ecf_InicializaDLL(printer.device_path().c_str());
  printer.SetSilent("00", 1);
  double cpu = CpuSeconds();
  auto start = Clock::now();
  int result = ecf_Relatorio_XZ("1");
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("  report with one busy status poll: result %d after %.1f s, %.3f s of processor\n",
              result, wall, CpuSeconds() - cpu);
  ecf_FinalizaDLL();
  printer.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = "/tmp/tamrisk-bench-XXXXXX";
  if (const char* tmp = getenv("TMPDIR")) pattern = std::string(tmp) + "/tamrisk-bench-XXXXXX";
  std::string home = mkdtemp(&pattern[0]) ? pattern : ".";
  std::printf("Driver cost per command\n");
  LibraryLink(home);
  std::printf("Round trips to the simulated printer\n");
  SerialLink();
  if (argc > 1 && std::strcmp(argv[1], "--report-wait") == 0) {
    std::printf("Waiting for a report\n");
    ReportWait();
  }
  std::string cmd = "rm -rf '" + home + "'";
  (void)!system(cmd.c_str());
  return 0;
}
