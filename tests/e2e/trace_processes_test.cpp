// Two processes, each with the driver on a simulated printer of its own, trace into the same
// weekday file at the same time: every event of both must be in the file whole.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>

#include "../posix/test_support.h"
#include "e2e_fixture.h"
#include "core/driver_state.h"
#include "platform/platform.h"
#include "sim_printer.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

constexpr int kCommandsEach = 3000;

// The child: opens the driver on a printer of its own (the stored switch turns tracing on) and
// sends kCommandsEach status commands. Exit status 0 when every command was accepted.
int TracingChild() {
  ecfsim::SimPrinter printer;
  if (!printer.Start()) return 10;
  Platform p = SystemPlatform();
  p.fiscal_library = "libtamrisk-test-no-such-library.so";
  InstallPlatform(p);
  ResetDriverStateForTesting();
  if (ecf_InicializaDLL(printer.device_path().c_str()) != ECF_OK) return 11;
  int failures = 0;
  for (int i = 0; i < kCommandsEach; ++i) failures += ecf_EstadoImpressora() != ECF_OK;
  if (ecf_FinalizaDLL() != ECF_OK) return 12;
  printer.Stop();
  return failures == 0 ? 0 : 13;
}

TEST(TraceProcesses, TwoProcessesTracingIntoOneFileKeepEveryEventWhole) {
  TempDir home("tamrisk-trace-processes-");
  ASSERT_FALSE(home.path().empty());
  EnvVar state("TAMRISK_HOME", home.path().c_str());

  // The stored trace switch that both opens read (and both closes write back).
  WriteTraceSwitch(home.path(), "1");

  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(TracingChild());
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }

  // The file is a header (two when both processes found no file and created it at once) and then
  // events, each beginning with CR LF. Every event must be one of the whole forms below; a torn
  // one shows up as an event of no known form, or as a TX without its frame.
  const std::string t = TodaysTrace(home.path());
  const std::string stamp = R"(\[\d\d:\d\d:\d\d \d\d\dms\] - )";
  const std::regex event(
      "(Inicio LOG: [A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\r\n\r\n)"
      "|\r\n(TX) " +
      stamp +
      "\x1b"
      "f00"
      "|\r\n(RX) " +
      stamp +
      "!"
      "|\r\n(ecf_InicializaDLL|ecf_FinalizaDLL) " +
      stamp +
      "Dispositivo /dev/pts/\\d+"
      "|\r\n(Leitura|Atualizada) Entrada Registry: \\[Gerar Log=1\\]");
  std::map<std::string, int> counts;
  size_t at = 0;
  std::smatch m;
  while (at < t.size()) {
    ASSERT_TRUE(std::regex_search(t.cbegin() + at, t.cend(), m, event,
                                  std::regex_constants::match_continuous))
        << "no whole event at byte " << at << ": " << ::testing::PrintToString(t.substr(at, 60));
    std::string kind = m[1].matched   ? "header"
                       : m[2].matched ? "TX"
                       : m[3].matched ? "RX"
                       : m[4].matched ? m[4].str()
                                      : m[5].str();
    ++counts[kind];
    at += m.length(0);
  }
  EXPECT_EQ(counts["TX"], 2 * kCommandsEach);
  EXPECT_EQ(counts["RX"], 2 * kCommandsEach);
  EXPECT_EQ(counts["ecf_InicializaDLL"], 2);
  EXPECT_EQ(counts["ecf_FinalizaDLL"], 2);
  EXPECT_EQ(counts["Leitura"], 2);
  EXPECT_EQ(counts["Atualizada"], 2);
  EXPECT_GE(counts["header"], 1);
  EXPECT_LE(counts["header"], 2);
}

}  // namespace
}  // namespace tamrisk::e2e
