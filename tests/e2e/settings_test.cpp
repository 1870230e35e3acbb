// The trace switch kept in settings.ini of the state directory: first run, a switch that outlives
// the process, a value too long to read, and state directories the driver cannot use.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/driver_state.h"
#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

using StoredSwitch = DriverOnPty;

const char kKeySection[] = "[Corvantis\\Ferrolux 32 bits\\V4.00]\n";

TEST_F(StoredSwitch, FirstRunCreatesTheKeysAndStoresOff) {
  ecf_LogSerial("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_FALSE(State().trace_on);
  EXPECT_NE(Settings().find(std::string(kKeySection) + "Gerar Log=0\n"), std::string::npos);
  EXPECT_NE(Trace().find("\r\nCriada Chave Registry: [Corvantis]"
                         "\r\nCriada Chave Registry: [Ferrolux 32 bits]"
                         "\r\nCriada Chave Registry: [V4.00]"
                         "\r\nErro de Acesso ao Registry [2]: RegQueryValueEx [Gerar Log]\r\n"
                         "The system cannot find the file specified.\r\r\n"
                         "\r\nAtualizada Entrada Registry: [Gerar Log=0]"),
            std::string::npos);
  // The keys exist from now on: the close stores without creating them again.
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  const std::string t = Trace();
  EXPECT_EQ(t.find("Criada Chave Registry: [Corvantis]"),
            t.rfind("Criada Chave Registry: [Corvantis]"));
}

TEST_F(StoredSwitch, SwitchOutlivesTheProcessThatSetIt) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another run of a point-of-sale program: it switches tracing on and closes.
    const bool ok = ecf_InicializaDLL(device.c_str()) == ECF_OK;
    ecf_LogSerial("1");
    _exit(ok && ecf_FinalizaDLL() == ECF_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(Settings().find("Gerar Log=1\n"), std::string::npos);

  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_TRUE(State().trace_on);
  EXPECT_NE(Trace().find("\r\nLeitura Entrada Registry: [Gerar Log=1]\r\necf_InicializaDLL ["),
            std::string::npos);
  ecf_LogSerial("0");
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_NE(Settings().find("Gerar Log=0\n"), std::string::npos);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_FALSE(State().trace_on);
}

TEST_F(StoredSwitch, ValueTooLongForTheBufferIsReplacedByOff) {
  StoreTraceSwitch("1234567890");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_FALSE(State().trace_on);
  EXPECT_NE(Settings().find("Gerar Log=0\n"), std::string::npos);
  EXPECT_NE(Trace().find("\r\nErro de Acesso ao Registry [234]: RegQueryValueEx [Gerar Log]\r\n"
                         "More data is available.\r\r\n"),
            std::string::npos);
}

// Root ignores permission bits, so the state directory is made unusable by putting something
// other than a directory or a file where the driver expects one.
TEST_F(StoredSwitch, UnusableSettingsFileLeavesTracingOffAndIsReported) {
  ASSERT_EQ(mkdir((home + "/settings.ini").c_str(), 0700), 0);
  ecf_LogSerial("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_FALSE(State().trace_on);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  // The trace file is still writable: the failures are in it.
  const std::string t = Trace();
  EXPECT_NE(t.find("\r\nErro de Acesso ao Registry [1117]: RegCreateKeyEx Corvantis\r\n"
                   "The request could not be performed because of an I/O device error.\r\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("ecf_FinalizaDLL ["), std::string::npos);
}

TEST_F(StoredSwitch, StateDirectoryThatCannotExistLosesEverythingButTheOpen) {
  const std::string file = home + "/not-a-directory";
  std::ofstream(file) << "x";
  setenv("TAMRISK_HOME", (file + "/state").c_str(), 1);
  ecf_LogSerial("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_FALSE(State().trace_on);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  setenv("TAMRISK_HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace tamrisk::e2e
