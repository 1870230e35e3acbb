// Opening and closing the driver, the choice of link, and the calls that work at any time.
#include <gtest/gtest.h>

#include "core/driver_state.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

// Each test gets its own FakePlatform, whose constructor resets the driver and Fiscal() before the
// test body runs.
class Lifecycle : public ::testing::Test {
 protected:
  FakePlatform os;
  // Reads state/Mon.log, the trace file for the Monday that FakePlatform sets as today.
  std::string Trace() { return os.files.Read("Mon.log"); }
};

// One row of the link choice: whether the library loads, what FiscalConnection answers and the
// name passed in, then the link, stored device and port opens expected.
struct LinkCase {
  bool library_present;
  int connect_answer;
  const char* device;
  LinkMode link;
  const char* device_used;
  int port_opens;  // by the port test at open
};

// Names each parameter row in gtest output, e.g. "answer 2 on PORTA" or "no library on COM1".
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << (c.library_present ? "answer " + std::to_string(c.connect_answer)
                            : std::string("no library"))
      << " on " << c.device;
}

class LinkChoice : public Lifecycle, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkChoice, FollowsTheFiscalLibraryAnswer) {
  const LinkCase& c = GetParam();
  Fiscal().present = c.library_present;
  Fiscal().connect_answer = c.connect_answer;
  ASSERT_EQ(ecf_InicializaDLL(c.device), ECF_OK);
  EXPECT_TRUE(State().initialised);
  EXPECT_EQ(State().link, c.link);
  EXPECT_STREQ(State().device, c.device_used);
  // Each port open made by the test at open is matched by a close, so initialisation leaves no
  // port open.
  EXPECT_EQ(os.serial.opens, c.port_opens);
  EXPECT_EQ(os.serial.closes, c.port_opens);
  if (c.port_opens > 0) EXPECT_EQ(os.serial.opened_device, c.device_used);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LinkChoice,
    ::testing::Values(
        // No library: the serial link, with the port's own name kept whole.
        LinkCase{false, 0, "COM1", LinkMode::kSerial, "COM1", 1},
        LinkCase{false, 0, "COM10", LinkMode::kSerial, "COM10", 1},
        LinkCase{false, 0, "com10", LinkMode::kSerial, "com10", 1},
        LinkCase{false, 0, "Com12:", LinkMode::kSerial, "Com12", 1},
        LinkCase{false, 0, "COM1:", LinkMode::kSerial, "COM1", 1},
        LinkCase{false, 0, "COM12,9600", LinkMode::kSerial, "COM12", 1},
        LinkCase{false, 0, "/dev/pts/12", LinkMode::kSerial, "/dev/pts/12", 1},
        LinkCase{false, 0, "LPT1X", LinkMode::kSerial, "LPT1", 1},
        // Answer 2 shortens the same way; 1 and 3 give the library link and no port test.
        LinkCase{true, 2, "COM10", LinkMode::kSerial, "COM10", 1},
        LinkCase{true, 2, "PORTA", LinkMode::kSerial, "PORT", 1},
        LinkCase{true, 1, "COM10", LinkMode::kLibrary, "COM10", 0},
        LinkCase{true, 3, "PORTA", LinkMode::kLibrary, "PORTA", 0},
        // Any other answer: the serial link with the whole name.
        LinkCase{true, 4, "PORTA", LinkMode::kSerial, "PORTA", 1},
        LinkCase{true, -1, "PORTA", LinkMode::kSerial, "PORTA", 1}));

// Answer 0 refuses the device: init returns ECF_CTS_TIMEOUT and the driver stays closed, but the
// library stays loaded and the trace records error 8.
TEST_F(Lifecycle, RefusedDeviceGives8AndStaysClosedWithLibraryLoaded) {
  Fiscal().present = true;
  Fiscal().connect_answer = 0;
  os.StoreSwitch("1");
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_CTS_TIMEOUT);
  EXPECT_FALSE(State().initialised);
  EXPECT_NE(State().library, nullptr);
  EXPECT_NE(Trace().find("Erro DLL [10:20:30 045ms] - 8"), std::string::npos);
  // A later attempt asks the library again.
  Fiscal().connect_answer = 1;
  // connects reaching 2 shows that the retry asks FiscalConnection again instead of reusing the
  // first answer.
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(Fiscal().connects, 2);
}

// A null device name is the empty text: the fiscal connection library is asked about it, and its
// answer decides as for any name.
TEST_F(Lifecycle, NullDeviceNameIsTheEmptyText) {
  Fiscal().present = true;
  Fiscal().connect_answer = 1;
  EXPECT_EQ(ecf_InicializaDLL(nullptr), ECF_OK);
  EXPECT_EQ(Fiscal().connects, 1);
  EXPECT_EQ(Fiscal().connected_device, "");
  EXPECT_EQ(State().link, LinkMode::kLibrary);
  // Closing here lets the second open run instead of returning ECF_ALREADY_OPEN.
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  // Without the library both go to the port test with the empty name.
  Fiscal().present = false;
  os.serial.open_ok = false;
  EXPECT_EQ(ecf_InicializaDLL(nullptr), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(os.serial.opened_device, "");
}

TEST_F(Lifecycle, OpenWhileOpenGives1AndTouchesNothing) {
  Fiscal().present = true;
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(ecf_InicializaDLL("COM6"), ECF_ALREADY_OPEN);
  // loads staying at 1 shows that the second open returned before loading the library again.
  EXPECT_EQ(Fiscal().loads, 1);
  EXPECT_STREQ(State().device, "COM5");
}

TEST_F(Lifecycle, FailedPortTestLeavesTheDriverClosed) {
  os.serial.open_ok = false;
  EXPECT_EQ(ecf_InicializaDLL("COM7"), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
  os.serial.open_ok = true;
  os.serial.set_ok = false;
  EXPECT_EQ(ecf_InicializaDLL("COM7"), ECF_PORT_CONFIG_FAILED);
  EXPECT_FALSE(State().initialised);
  EXPECT_FALSE(os.serial.is_open);  // a port obtained during a failed open is closed again
}

TEST_F(Lifecycle, OverlongDeviceNameIsRefusedBeforeAnythingHappens) {
  Fiscal().present = true;
  // Thirty characters are refused before the library is loaded or a port opened, while 29 are
  // accepted, so the limit lies between them.
  std::string name(30, 'C');
  EXPECT_EQ(ecf_InicializaDLL(name.c_str()), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
  EXPECT_EQ(Fiscal().loads, 0);
  EXPECT_EQ(os.serial.opens, 0);
  EXPECT_STREQ(State().device, "");
  // 29 characters still fit.
  EXPECT_EQ(ecf_InicializaDLL(std::string(29, 'C').c_str()), ECF_OK);
}

TEST_F(Lifecycle, LibraryLackingAFunctionIsTreatedAsAbsent) {
  Fiscal().present = true;
  Fiscal().missing = {"FechaPorta"};
  os.StoreSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL("COM10"), ECF_OK);
  EXPECT_EQ(State().link, LinkMode::kSerial);
  EXPECT_EQ(State().library, nullptr);
  EXPECT_EQ(Fiscal().connects, 0);
  // The library is loaded, found lacking a function and freed once, and the trace names the
  // function that was missing.
  EXPECT_EQ(Fiscal().frees, 1);
  EXPECT_NE(Trace().find("FechaPorta"), std::string::npos);
}

TEST_F(Lifecycle, CloseCallsFechaPortaAndFreesTheLibraryOnEitherLink) {
  // Answers 1, 2 and 7 cover the library link and both serial cases; a fresh FakePlatform on each
  // pass resets Fiscal() and the driver.
  for (int answer : {1, 2, 7}) {
    FakePlatform fresh;
    Fiscal().present = true;
    Fiscal().connect_answer = answer;
    // close_answer 5 does not make ecf_FinalizaDLL fail; it returns ECF_OK and the trace shows
    // FechaPorta = 5.
    Fiscal().close_answer = 5;
    fresh.StoreSwitch("1");
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
    EXPECT_EQ(Fiscal().closes, 1) << answer;
    EXPECT_EQ(Fiscal().frees, 1) << answer;
    EXPECT_EQ(State().library, nullptr);
    EXPECT_FALSE(State().initialised);
    EXPECT_NE(fresh.files.Read("Mon.log").find(
                  "\r\necf_FinalizaDLL [10:20:30 045ms] - Dispositivo COM5\r\nFechaPorta = 5"),
              std::string::npos);
  }
}

TEST_F(Lifecycle, CloseWhileClosedGives2AndWritesNothing) {
  // Tracing is switched on first, so the empty file map shows that a refused close writes no trace
  // at all.
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_NOT_OPEN);
  EXPECT_TRUE(os.files.files.empty());
}

TEST_F(Lifecycle, OpenAndCloseAreTracedWithTheDeviceUsed) {
  Fiscal().present = true;
  Fiscal().connect_answer = 2;
  os.StoreSwitch("1");
  // Answer 2 shortens "COM3,x" to COM3, and the trace shows the FiscalConnection answer before the
  // open's own line.
  ASSERT_EQ(ecf_InicializaDLL("COM3,x"), ECF_OK);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_NE(Trace().find("\r\nFiscalConnection: Retorno = 2\r\necf_InicializaDLL [10:20:30 045ms] "
                         "- Dispositivo COM3\r\necf_FinalizaDLL"),
            std::string::npos);
}

TEST_F(Lifecycle, VersionText) {
  char buffer[64];
  // The return is the text's length, 24 characters; a null buffer gives 0.
  EXPECT_EQ(ecf_VersaoDLL(buffer), 24);
  EXPECT_STREQ(buffer, "Ferrolux 32 bits - V4.00");
  EXPECT_EQ(ecf_VersaoDLL(nullptr), 0);
}

TEST_F(Lifecycle, TraceSwitchTakesTheFirstCharacter) {
  struct {
    const char* text;
    bool on;
  } cases[] = {{"1", true}, {"10", true}, {"1x", true}, {"0", false},
               {"", false}, {"x", false}, {" 1", false}};
  for (const auto& c : cases) {
    ecf_LogSerial(c.text);
    EXPECT_EQ(State().trace_on, c.on) << c.text;
  }
}

TEST_F(Lifecycle, OneShotTimeoutReadsLikeAtoi) {
  struct {
    const char* text;
    int value;
  } cases[] = {{"7", 7}, {"  12x", 12}, {"+3", 3}, {"abc", 0}, {"", 0}, {"-5", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ecf_ProximoTimeout(c.text), c.value) << c.text;
    // ThreadTimeout afterwards holds the same value that ecf_ProximoTimeout returned.
    EXPECT_EQ(ThreadTimeout(), c.value) << c.text;
  }
}

}  // namespace
}  // namespace tamrisk::testing
