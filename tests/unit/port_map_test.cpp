// The port map: entries read as device paths or network addresses, and the map as the driver's
// open reads it from the settings.
#include <gtest/gtest.h>

#include <string>

#include "core/driver_state.h"
#include "fakes.h"
#include "net/network_port.h"
#include "net/port_entry.h"
#include "net/port_map.h"
#include "network_fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

// --- Entries --------------------------------------------------------------------------------

struct ParseCase {
  const char* text;
  bool ok;
  PortKind kind;
  const char* host;
  int port;
  const char* why;  // a piece of the reason, for entries refused
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Entries : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Entries, ParseAsDevicePathOrNetworkAddress) {
  const ParseCase& c = GetParam();
  PortTarget target;
  const char* why = "";
  ASSERT_EQ(ParsePortTarget(c.text, &target, &why), c.ok) << why;
  if (c.ok) {
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_STREQ(target.host, c.host);
    EXPECT_EQ(target.port, c.port);
  } else {
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
  }
}

const std::string kById =
    "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0";

INSTANTIATE_TEST_SUITE_P(
    Table, Entries,
    ::testing::Values(
        ParseCase{kById.c_str(), true, PortKind::kDevice, "", 0, ""},
        ParseCase{"COM12", true, PortKind::kDevice, "", 0, ""},
        ParseCase{"\\\\.\\COM12", true, PortKind::kDevice, "", 0, ""},
        ParseCase{"tcp://127.0.0.1:4001", true, PortKind::kRawTcp, "127.0.0.1", 4001, ""},
        ParseCase{"TCP://caixa-3.loja:1", true, PortKind::kRawTcp, "caixa-3.loja", 1, ""},
        ParseCase{"rfc2217://[::1]:65535", true, PortKind::kRfc2217, "::1", 65535, ""},
        ParseCase{"Rfc2217://localhost:2217", true, PortKind::kRfc2217, "localhost", 2217, ""},
        ParseCase{"", false, PortKind::kDevice, "", 0, "vazia"},
        ParseCase{"ftp://host:21", false, PortKind::kDevice, "", 0, "esquema"},
        ParseCase{"tcp://host", false, PortKind::kDevice, "", 0, "porta"},
        ParseCase{"tcp://:4001", false, PortKind::kDevice, "", 0, "host"},
        ParseCase{"tcp://host:0", false, PortKind::kDevice, "", 0, "porta TCP"},
        ParseCase{"tcp://host:65536", false, PortKind::kDevice, "", 0, "porta TCP"},
        ParseCase{"tcp://host:40x", false, PortKind::kDevice, "", 0, "porta TCP"},
        ParseCase{"tcp://host:4001/", false, PortKind::kDevice, "", 0, "porta TCP"},
        ParseCase{"tcp://ho st:4001", false, PortKind::kDevice, "", 0, "host"},
        ParseCase{"tcp://::1:4001", false, PortKind::kDevice, "", 0, "host"},
        ParseCase{"rfc2217://[::1:4001", false, PortKind::kDevice, "", 0, "]"},
        ParseCase{"/dev/tty\tS0", false, PortKind::kDevice, "", 0, "controle"}));

TEST_F(PortMap, AMappedNameOpensItsLongPathForTheTestAndEveryCommand) {
  Map("COM3", kById);
  os.StoreSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(os.serial.opened_device, kById);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(os.serial.opens, 2);
  EXPECT_EQ(os.serial.opened_device, kById);
  EXPECT_STREQ(State().device, "COM3");
  // The trace names the device as the caller did, as for any port.
  EXPECT_NE(Trace().find("] - Dispositivo COM3"), std::string::npos);
  EXPECT_EQ(socket.connects, 0);
}

TEST_F(PortMap, NamesNotInTheMapOpenAsBeforeAndCreateNothing) {
  Map("COM4", "tcp://127.0.0.1:4001");
  os.StoreSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(os.serial.opened_device, "COM3");
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  // Without a map at all: no key appears, nothing is traced about it.
  os.settings.keys.erase(kMapKey);
  ASSERT_EQ(ecf_InicializaDLL("COM10X"), ECF_OK);
  EXPECT_EQ(os.serial.opened_device, "COM10");  // cut as ever
  EXPECT_EQ(os.settings.keys.count(kMapKey), 0u);
  EXPECT_EQ(Trace().find("Mapa de Portas"), std::string::npos);
  EXPECT_EQ(socket.connects, 0);
  EXPECT_EQ(os.settings.OpenCount(), 0u);
}

TEST_F(PortMap, AnEntryThatDoesNotParseGives3AndSaysWhy) {
  struct Bad {
    std::string text;
    const char* why;
  };
  const Bad cases[] = {{"tcp://10.0.0.5", "falta a porta"},
                       {"telnet://10.0.0.5:23", "esquema desconhecido"},
                       {"", "entrada vazia"},
                       {"/dev/" + std::string(300, 'x'), "entrada longa demais"}};
  for (const Bad& bad : cases) {
    Map("COM3", bad.text);
    EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED) << bad.text;
    EXPECT_FALSE(State().initialised);
    EXPECT_NE(Trace().find(std::string("] - COM3=") +
                           (bad.text.size() < 100 ? bad.text : bad.text.substr(0, 40) + "...") +
                           ": " + bad.why),
              std::string::npos)
        << Trace();
  }
  EXPECT_EQ(os.serial.opens, 0);
  EXPECT_EQ(socket.connects, 0);
  // Written with the trace off too: it is the settings that need mending.
  EXPECT_NE(
      Trace().find("\r\nMapa de Portas [10:20:30 045ms] - COM3=tcp://10.0.0.5: falta a porta"),
      std::string::npos);
}

// The registry may hold a value without its zero. One of 255 characters fits the driver's buffer
// with the zero it adds; one of 256 leaves no room for it and is refused as too long, rather than
// opened without its last character (here another device).
TEST_F(PortMap, AValueWithoutItsZeroIsTakenWholeOrRefused) {
  const std::string fits = "/dev/" + std::string(249, 'x') + "1";
  os.settings.keys[kMapKey]["COM3"] = fits;
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(os.serial.opened_device, fits);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);

  const std::string full = "/dev/" + std::string(250, 'x') + "1";
  os.settings.keys[kMapKey]["COM3"] = full;
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
  EXPECT_NE(Trace().find("] - COM3=" + full.substr(0, 40) + "...: entrada longa demais"),
            std::string::npos)
      << Trace();
  EXPECT_EQ(os.serial.opens, 1);
}

TEST_F(PortMap, AHostThatNamesNoAddressGives3) {
  Map("COM3", "tcp://no-such-host.invalid:4001");
  socket.addresses = 0;
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
  EXPECT_NE(Trace().find("COM3=tcp://no-such-host.invalid:4001: host desconhecido"),
            std::string::npos);
}

// A name server that never answers: the lookup has the connect limit and no more, the open gives
// 3, and the trace says why.
TEST_F(PortMap, ANameServerThatNeverAnswersCostsTheConnectLimitAtMost) {
  Map("COM3", "tcp://caixa2.loja.test:4001");
  socket.name_server_silent = true;
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(socket.lookup_timeout, kConnectTimeoutMs);
  EXPECT_EQ(socket.NowMs() - start, kConnectTimeoutMs);
  EXPECT_EQ(socket.connects, 0);
  EXPECT_NE(Trace().find("COM3=tcp://caixa2.loja.test:4001: host sem resposta do DNS em 3 s"),
            std::string::npos)
      << Trace();
}

TEST_F(PortMap, TheLibraryLinkIgnoresTheMap) {
  Map("COM3", "ftp://broken");
  Fiscal().present = true;
  Fiscal().connect_answer = 1;
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(State().link, LinkMode::kLibrary);
}

}  // namespace
}  // namespace tamrisk::testing
