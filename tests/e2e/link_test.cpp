// Both links over a pseudo-terminal: the port test at open, status exchanges, silent, late and
// vanishing printers, a port held by another program, and the trace of it all.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/driver_state.h"
#include "platform/platform.h"
#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

using Link = DriverOnPty;

// The serial link with the trace switch on: one status call sends exactly one status frame, and
// the trace records the open, the device, the frame sent and the byte received.
TEST_F(Link, StatusOverTheSerialLink) {
  StoreTraceSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(State().link, LinkMode::kSerial);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(printer.Frames(), std::vector<std::string>{Hdr("00")});
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  std::string t = Trace();
  // rfind from position 0 only matches at the start, so this checks that the trace begins with the
  // log header.
  EXPECT_EQ(t.rfind("Inicio LOG: ", 0), 0u);
  EXPECT_NE(t.find("ecf_InicializaDLL ["), std::string::npos);
  EXPECT_NE(t.find("] - Dispositivo " + device), std::string::npos);
  // The literal is split after \x1b because 'f' is a hex digit and would otherwise extend the
  // escape into a different byte.
  EXPECT_NE(t.find("] - \x1b"
                   "f00\r\nRX ["),
            std::string::npos);
  // The status byte '!' is the last entry before the shutdown entry.
  EXPECT_NE(t.find("ms] - !\r\necf_FinalizaDLL ["), std::string::npos);
}

TEST_F(Link, StatusOverTheLibraryLink) {
  UseFiscalLibrary(true);
  StoreTraceSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(State().link, LinkMode::kLibrary);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  // On the library link the printer's status byte comes back as the call's result: 0xFF gives 255.
  printer.SetStatus("00", 0xFF);
  EXPECT_EQ(ecf_EstadoImpressora(), 255);
  EXPECT_EQ(printer.Frames(), (std::vector<std::string>{Hdr("00"), Hdr("00")}));
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_NE(Trace().find("FiscalConnection: Retorno = 1"), std::string::npos);
  EXPECT_NE(Trace().find("\r\nFechaPorta = 0"), std::string::npos);
}

TEST_F(Link, LibraryLoadedByNameFromTheSearchPath) {
  InstallPlatform(SystemPlatform());
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(State().link, LinkMode::kLibrary);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

TEST_F(Link, LibraryAnswersThatChooseTheSerialLink) {
  UseFiscalLibrary(true);
  // Each of these library answers makes the open fall back to the serial link on the same device.
  for (const char* answer : {"2", "7"}) {
    setenv("NORRIVEL_CONNECT", answer, 1);
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK) << answer;
    EXPECT_EQ(State().link, LinkMode::kSerial);
    EXPECT_STREQ(State().device, device.c_str());  // a path is never cut
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
    // Closing each round lets the next answer be tried on a fresh open.
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  }
}

TEST_F(Link, LibraryFailuresMapToResults) {
  UseFiscalLibrary(true);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  // Through the library link, -102 maps to a transmit error, while 5 still counts as success.
  setenv("NORRIVEL_PROCESS", "-102", 1);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_TX_ERROR);
  setenv("NORRIVEL_PROCESS", "5", 1);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  // Unset so the following silent-printer and short-reply checks run without this override.
  unsetenv("NORRIVEL_PROCESS");
  printer.SetSilent("00", 1);
  // Shortens the wait for the next exchange so the silent printer ends the call quickly.
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE);
  setenv("NORRIVEL_SHORT", "10", 1);
  // 31 bytes: a 30-character register text plus its terminator, as the late-printer test checks.
  char reg[31];
  EXPECT_EQ(ecf_LeRegistrador("001", reg), ECF_REPLY_INCOMPLETE);
}

TEST_F(Link, SilentPrinterGives10AfterTheTimeoutAndLeavesNoPortOpen) {
  StoreTraceSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  printer.SetSilent("01", 1);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_AbreGaveta(), ECF_REPLY_INCOMPLETE);
  std::string t = Trace();
  EXPECT_NE(t.find("Erro DLL ["), std::string::npos);
  // Nothing came back, so the trace has an error entry and no receive entry.
  EXPECT_EQ(t.find("RX ["), std::string::npos);
  // The port was closed: the next exchange opens it again and works.
  EXPECT_EQ(ecf_AbreGaveta(), ECF_OK);
}

TEST_F(Link, LatePrinterWithinTheTimeoutIsAnswered) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  // A 400 ms delay before the printer answers still falls within the default wait, so both calls
  // succeed.
  printer.SetDelay(400);
  printer.SetPacing(true);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  char reg[31];
  EXPECT_EQ(ecf_LeRegistrador("001", reg), ECF_OK);
  EXPECT_EQ(std::string(reg).size(), 30u);
}

TEST_F(Link, PartialRegisterReplyIsIncomplete) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  printer.SetPartialReply(12);
  ecf_ProximoTimeout("1");
  char reg[31];
  EXPECT_EQ(ecf_LeRegistrador("001", reg), ECF_REPLY_INCOMPLETE);
}

TEST_F(Link, MissingDeviceGives3AndStaysClosed) {
  std::string missing = home + "/no-such-tty";
  EXPECT_EQ(ecf_InicializaDLL(missing.c_str()), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
  // A failed open leaves the driver uninitialised, so later commands report the port as not open.
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_NOT_OPEN);
}

TEST_F(Link, PortHeldByAnotherProgramGives3) {
  int ready[2];
  // The pipe makes the parent wait until the child holds the exclusive lock before it tries to
  // open.
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    flock(fd, LOCK_EX | LOCK_NB);
    (void)!write(ready[1], "x", 1);
    sleep(30);  // killed by the parent long before
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(ecf_InicializaDLL(device.c_str()), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
  // Killing the child releases its lock, so the open below succeeds on the same device.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
}

TEST_F(Link, PrinterVanishingMidExchangeGivesAMappedCode) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  printer.SetHangUpAfter(1);
  ecf_ProximoTimeout("1");
  int result = ecf_AbreGaveta();
  // A hang-up may surface as any failure code in this range, but never as success.
  EXPECT_TRUE(result >= ECF_PORT_OPEN_FAILED && result <= ECF_CHANNEL_FAILURE) << result;
  EXPECT_NE(result, ECF_OK);
  // Later commands fail cleanly too; none hangs past its limit.
  ecf_ProximoTimeout("1");
  int later = ecf_AbreGaveta();
  EXPECT_TRUE(later >= ECF_PORT_OPEN_FAILED && later <= ECF_CHANNEL_FAILURE) << later;
}

}  // namespace
}  // namespace tamrisk::e2e
