// The port map (device names standing for long paths and network servers) and the network port
// under SERIAL: raw TCP and Telnet with COM port control, over a fake connection.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/network_port.h"
#include "core/port_map.h"
#include "core/serial.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

const std::string kMapKey = "Corvantis\\Ferrolux 32 bits\\V4.00\\Portas";

// A connection whose far end is a script: what arrives, in chunks, and what was sent. Time is
// virtual: a receive that finds nothing moves the clock on by its whole wait.
class FakeSocket : public StreamSocket {
 public:
  uint32_t addresses = 1;  // how many addresses the name has
  bool name_server_silent = false;  // the lookup gets no answer in the time it is given
  uint32_t lookup_timeout = 0;
  uint32_t keepalive_idle = 0, keepalive_interval = 0;  // as last set on a connection
  ConnectResult connect_result = ConnectResult::kConnected;
  std::vector<ConnectResult> results_by_address;  // when set: the result of each address
  bool send_ok = true;
  // The server's COM port option answers each command (SET-BAUDRATE echoed as code 101).
  bool com_port_answers = true;
  bool lost_when_empty = false;  // once the chunks are taken, the far end has closed
  bool lost_after_send = false;  // the same, once anything was sent
  // Bytes the far end takes before it stops reading (then a send waits its whole time).
  size_t send_room = SIZE_MAX;
  // What each new connection receives first (a busy server's text, requests before the answer).
  std::deque<std::string> on_connect;
  bool busy = false;  // every connection is refused by text and a hang-up
  bool closed_until_reconnect = false;  // the far end closed this connection
  bool reads_first_send_only = false;   // the far end stops reading after the first send
  bool lost_after_frame = false;  // the far end closes once a frame came on this connection
  // The connection made while this is set answers its first frame with a busy server's text and
  // hangs up (a server that turns a terminal away only once it has sent something).
  bool refuse_after_frame = false;
  // The connection forwards nothing more, either way, and stays up (a middlebox that forgot the
  // session); the next connection works.
  bool blackholed = false;
  std::deque<std::string> incoming;
  // Chunks that arrive after each send holding frame data (the printer's answer).
  std::string answer = "!";
  std::vector<std::string> sent;
  std::string resolved;
  std::vector<uint32_t> connect_timeouts;
  uint32_t connect_timeout = 0;
  int connects = 0, closes = 0;
  uint64_t now = 1000;
  bool connected = false;

  LookupResult Resolve(const char* host, uint16_t port, uint32_t timeout_ms, NetAddress* list,
                       uint32_t max, uint32_t* count) override {
    resolved = std::string(host) + ":" + std::to_string(port);
    lookup_timeout = timeout_ms;
    *count = 0;
    if (name_server_silent) {
      now += timeout_ms;  // the wait for an answer takes its whole time
      return LookupResult::kTimedOut;
    }
    for (uint32_t i = 0; i < addresses && i < max; ++i) {
      list[i].length = 4;
      list[i].bytes[0] = static_cast<uint8_t>(i);
    }
    *count = addresses < max ? addresses : max;
    return *count > 0 ? LookupResult::kFound : LookupResult::kUnknown;
  }
  void KeepAlive(uint32_t idle_s, uint32_t interval_s) override {
    keepalive_idle = idle_s;
    keepalive_interval = interval_s;
  }
  ConnectResult Connect(const NetAddress& address, uint32_t timeout_ms) override {
    ++connects;
    connect_timeout = timeout_ms;
    connect_timeouts.push_back(timeout_ms);
    const ConnectResult r = results_by_address.empty() ? connect_result
                                                       : results_by_address[address.bytes[0]];
    connected = r == ConnectResult::kConnected;
    if (connected) {
      incoming.clear();
      lost_when_empty = false;
      blackholed = false;
      refusing = refuse_after_frame;
      for (const std::string& chunk : on_connect) incoming.push_back(chunk);
      if (busy) {
        incoming.push_back("Port already in use\r\n");
        lost_when_empty = true;
      }
      taken = 0;
      frame_sent = false;
      closed_until_reconnect = false;
    }
    if (r == ConnectResult::kTimedOut) now += timeout_ms;
    if (r == ConnectResult::kRefused || r == ConnectResult::kUnreachable) now += 100;
    return r;
  }
  void Close() override {
    ++closes;
    connected = false;
  }
  bool Send(const void* data, uint32_t count, uint32_t* done, uint32_t wait_ms) override {
    *done = 0;
    if (!connected || !send_ok) return false;
    if (reads_first_send_only && taken > 0) send_room = taken;
    const size_t room = send_room > taken ? send_room - taken : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, room));
    if (n < count) now += wait_ms;  // the far end does not read: the send waits its time out
    if (n == 0) return true;
    taken += n;
    *done = n;
    std::string bytes(static_cast<const char*>(data), n);
    sent.push_back(bytes);
    if (blackholed) return true;
    if (refusing && bytes.find('\x1b') != std::string::npos) {
      incoming.push_back("Port already in use\r\n");
      lost_when_empty = true;
      return true;
    }
    if (com_port_answers && bytes.find("\xff\xfa\x2c\x01") != std::string::npos) {
      incoming.push_back(std::string("\xff\xfa\x2c\x65\x00\x00\x25\x80\xff\xf0", 10));
    }
    if (bytes.find('\x1b') != std::string::npos) frame_sent = true;
    if (bytes.find('\x1b') != std::string::npos && !answer.empty()) incoming.push_back(answer);
    return true;
  }
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override {
    *got = 0;
    if (!connected || closed_until_reconnect) return false;
    if (incoming.empty()) {
      if (lost_when_empty || (lost_after_send && !sent.empty())) return false;
      if (lost_after_frame && frame_sent) return false;
      now += wait_ms;
      return true;
    }
    std::string& chunk = incoming.front();
    const size_t take = std::min<size_t>(count, chunk.size());
    std::memcpy(data, chunk.data(), take);
    chunk.erase(0, take);
    if (chunk.empty()) incoming.pop_front();
    *got = static_cast<uint32_t>(take);
    ++receives;
    return true;
  }
  // The fake clock's sleeps pass on this connection's clock too.
  uint64_t NowMs() override { return now + (clock != nullptr ? clock->now_ms : 0); }
  FakeClock* clock = nullptr;

  std::string AllSent() const {
    std::string all;
    for (const std::string& s : sent) all += s;
    return all;
  }

  size_t taken = 0;  // bytes taken on this connection
  bool refusing = false;  // this connection refuses its first frame (refuse_after_frame)
  bool frame_sent = false;  // on this connection
  int receives = 0;
};

std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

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

// --- The map at open ------------------------------------------------------------------------

class PortMap : public ::testing::Test {
 protected:
  PortMap() {
    Platform p = ActivePlatform();
    p.socket = &socket;
    InstallPlatform(p);
    socket.clock = &os.clock;
  }
  void Map(const std::string& name, const std::string& text) {
    os.settings.keys[kMapKey][name] = text + '\0';
  }
  std::string Trace() { return os.files.Read("Mon.log"); }

  FakePlatform os;
  FakeSocket socket;
};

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
    EXPECT_NE(Trace().find(std::string("] - COM3=") + (bad.text.size() < 100 ? bad.text : bad.text.substr(0, 40) + "...") +
                           ": " + bad.why),
              std::string::npos)
        << Trace();
  }
  EXPECT_EQ(os.serial.opens, 0);
  EXPECT_EQ(socket.connects, 0);
  // Written with the trace off too: it is the settings that need mending.
  EXPECT_NE(Trace().find("\r\nMapa de Portas [10:20:30 045ms] - COM3=tcp://10.0.0.5: falta a porta"),
            std::string::npos);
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

// --- The network port under the driver -------------------------------------------------------

class NetworkLink : public PortMap {};

TEST_F(NetworkLink, RawTcpConnectsPerExchangeAndSendsTheFrameAsItIs) {
  Map("COM3", "tcp://127.0.0.1:4001");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(socket.resolved, "127.0.0.1:4001");
  EXPECT_EQ(socket.connects, 1);  // the port test: connect and close
  EXPECT_EQ(socket.closes, 1);
  EXPECT_EQ(socket.connect_timeout, kConnectTimeoutMs);
  EXPECT_TRUE(socket.sent.empty());
  socket.answer = "?";
  // A field holding byte 255 goes out unchanged.
  EXPECT_EQ(ecf_Propaganda("\xff" "123"), '?');
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].substr(0, 5), "\x1b" "f12\xff");
  EXPECT_EQ(socket.connects, 2);
  EXPECT_EQ(socket.closes, 2);
  EXPECT_EQ(os.serial.opens, 0);
}

TEST_F(NetworkLink, Rfc2217NegotiatesSetsTheLineAndEscapes255) {
  Map("COM3", "rfc2217://127.0.0.1:2217");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  // Every connection opens with binary mode, the COM port option and the line: 9600 8N1 with CTS
  // flow, sent at once; the server's answer shows the port ours.
  const std::string opening =
      Bytes({255, 251, 0, 255, 253, 0, 255, 251, 44}) +                      // binary, COM port
      Bytes({255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240}) +                 // 9600 baud
      Bytes({255, 250, 44, 2, 8, 255, 240, 255, 250, 44, 3, 1, 255, 240}) +  // 8 bits, no parity
      Bytes({255, 250, 44, 4, 1, 255, 240, 255, 250, 44, 5, 3, 255, 240});   // 1 stop, CTS flow
  // The port test; the server's answer, commands alone, is acknowledged at once by a NOP.
  const std::string nop = Bytes({255, 241});
  EXPECT_EQ(socket.sent, (std::vector<std::string>{opening, nop}));
  socket.sent.clear();
  // The server's offers and a notification come before the reply; a 255 in the reply is doubled.
  socket.answer = Bytes({255, 251, 1, 255, 250, 44, 107, 0x10, 255, 240, 255, 255});
  EXPECT_EQ(ecf_Propaganda("\xff"), 255);
  ASSERT_EQ(socket.sent.size(), 3u);
  EXPECT_EQ(socket.sent[0], opening);
  EXPECT_EQ(socket.sent[2], Bytes({255, 250, 44, 12, 1, 255, 240, 255, 250, 44, 12, 2, 255, 240}) +
                                "\x1b" "f12" + Bytes({255, 255}) + std::string(159, ' '));
  // A frame without CTS flow switches it off for its write.
  socket.answer = "!";
  socket.sent.clear();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_EQ(socket.sent.size(), 3u);
  EXPECT_EQ(socket.sent[2].substr(0, 21),
            Bytes({255, 250, 44, 12, 1, 255, 240, 255, 250, 44, 12, 2, 255, 240, 255, 250, 44, 5,
                   1, 255, 240}));
}

TEST_F(NetworkLink, ABusyServerIsTriedAgainLessAndLessOftenWithinTheConnectLimit) {
  for (const char* entry : {"rfc2217://127.0.0.1:2217", "tcp://127.0.0.1:4001"}) {
    Map("COM3", entry);
    // A server whose port another terminal holds: text, then it hangs up, at every connection.
    socket.com_port_answers = false;
    socket.busy = true;
    socket.connect_timeouts.clear();
    const int connects = socket.connects;
    const int sleeps = os.clock.sleeps;
    const int64_t slept = os.clock.now_ms;
    const uint64_t start = socket.NowMs();
    EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED) << entry;
    // Pauses of 10, 20, 40, 80, 160, then 200 ms: some twenty tries in 3 s, not hundreds.
    const int tries = socket.connects - connects;
    EXPECT_GE(tries, 10) << entry;
    EXPECT_LE(tries, 25) << entry;
    EXPECT_EQ(os.clock.sleeps - sleeps, tries - 1) << entry;
    EXPECT_LE(os.clock.now_ms - slept, static_cast<int64_t>(kConnectTimeoutMs)) << entry;
    EXPECT_LE(socket.NowMs() - start, kConnectTimeoutMs) << entry;
    // Each connect has the time left of the open, no more.
    ASSERT_EQ(socket.connect_timeouts.size(), static_cast<size_t>(tries));
    EXPECT_EQ(socket.connect_timeouts.front(), kConnectTimeoutMs);
    for (size_t i = 1; i < socket.connect_timeouts.size(); ++i) {
      EXPECT_LT(socket.connect_timeouts[i], socket.connect_timeouts[i - 1]) << entry;
    }
    EXPECT_EQ(socket.connects, socket.closes);
  }
}

TEST_F(NetworkLink, ATelnetServerWithoutThePortOptionFailsTheOpenAtOnce) {
  Map("COM3", "rfc2217://127.0.0.1:2217");
  socket.com_port_answers = false;
  // It refuses the option (DONT COM-PORT): no port to be had, no trying again.
  socket.on_connect = {Bytes({255, 254, 44})};
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(socket.connects, 1);
  EXPECT_EQ(os.clock.sleeps, 0);
  // One that neither answers nor hangs up: refused after the connect time, once.
  socket.on_connect.clear();
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(socket.NowMs() - start, kConnectTimeoutMs);
  EXPECT_EQ(socket.connects, 2);
  EXPECT_EQ(socket.connects, socket.closes);
}

TEST_F(NetworkLink, ANameWithSeveralAddressesTriesEachInTurn) {
  Map("COM3", "tcp://caixa.local:4001");
  socket.addresses = 3;
  socket.results_by_address = {ConnectResult::kUnreachable, ConnectResult::kRefused,
                               ConnectResult::kConnected};
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  // Each address with its share of what is left of the open's 3 s: a third, then half the rest,
  // then all of it (a refusal takes 100 ms here and leaves its share to the others).
  const std::vector<uint32_t> each = {kConnectTimeoutMs / 3, (kConnectTimeoutMs - 100) / 2,
                                      kConnectTimeoutMs - 200};
  EXPECT_EQ(socket.connect_timeouts, each);
  // None answering within the limit: 3, after no more than the limit; each was tried.
  socket.results_by_address = {ConnectResult::kTimedOut, ConnectResult::kTimedOut,
                               ConnectResult::kTimedOut};
  socket.connect_timeouts.clear();
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_AbreGaveta(), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(socket.connect_timeouts, std::vector<uint32_t>(3, kConnectTimeoutMs / 3));
  EXPECT_LE(socket.NowMs() - start, kConnectTimeoutMs);
}

// A name whose first address never answers (an IPv6 address whose packets a network drops, say)
// and whose second answers at once: the first has half the limit, the second is reached within
// it, and later commands start with the address that worked.
TEST_F(NetworkLink, AnAddressThatNeverAnswersLeavesTheNextItsShareOfTheLimit) {
  Map("COM3", "tcp://caixa2.loja.test:4001");
  socket.addresses = 2;
  socket.results_by_address = {ConnectResult::kTimedOut, ConnectResult::kConnected};
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(socket.connect_timeouts,
            (std::vector<uint32_t>{kConnectTimeoutMs / 2, kConnectTimeoutMs / 2}));
  socket.connect_timeouts.clear();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(socket.connect_timeouts, std::vector<uint32_t>{kConnectTimeoutMs / 2});
}

TEST_F(NetworkLink, ConnectFailuresGive3AndLeaveTheDriverClosed) {
  Map("COM3", "tcp://127.0.0.1:4001");
  for (ConnectResult r : {ConnectResult::kRefused, ConnectResult::kUnreachable,
                          ConnectResult::kTimedOut, ConnectResult::kFailed}) {
    socket.connect_result = r;
    EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED);
    EXPECT_FALSE(State().initialised);
  }
  // The server goes away after the open: the command gives 3 as a port that cannot be opened.
  socket.connect_result = ConnectResult::kConnected;
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  socket.connect_result = ConnectResult::kRefused;
  EXPECT_EQ(ecf_AbreGaveta(), ECF_PORT_OPEN_FAILED);
}

TEST_F(NetworkLink, ALostConnectionFailsLikeAVanishedDevice) {
  Map("COM3", "tcp://127.0.0.1:4001");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  // Lost before the reply: the read fails.
  socket.answer = "";
  socket.lost_after_send = true;
  EXPECT_EQ(ecf_AbreGaveta(), ECF_RX_ERROR);
  EXPECT_FALSE(DriverSerial().is_open());
  // Lost before the frame could go: the write fails.
  socket.lost_after_send = false;
  socket.send_ok = false;
  EXPECT_EQ(ecf_AbreGaveta(), ECF_TX_ERROR);
  EXPECT_FALSE(DriverSerial().is_open());
  EXPECT_EQ(socket.connects, socket.closes);
}

TEST_F(NetworkLink, ASilentServerTimesOutAfterTheReadTimeoutAlone) {
  Map("COM3", "tcp://127.0.0.1:4001");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  socket.answer = "";
  ecf_ProximoTimeout("2");
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_AbreGaveta(), ECF_REPLY_INCOMPLETE);
  // One byte asked: 2 s and 100 ms per byte, the same limit as the serial port's read.
  EXPECT_EQ(socket.NowMs() - start, 2100u);
}

TEST_F(NetworkLink, AHeldConnectionServesEveryCommandAndIsMadeAgainOnceWhenFoundClosed) {
  Map("COM3", "rfc2217://127.0.0.1:2217?hold");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(socket.connects, 1);
  EXPECT_EQ(socket.closes, 0);
  // Each command still purges and sets its flow; the line settings went once.
  EXPECT_NE(socket.sent.back().find(Bytes({255, 250, 44, 12, 1, 255, 240, 255, 250, 44, 12, 2,
                                           255, 240, 255, 250, 44, 5, 1, 255, 240, 0x1b})),
            std::string::npos);
  EXPECT_EQ(socket.AllSent().find(Bytes({255, 250, 44, 1})),
            socket.AllSent().rfind(Bytes({255, 250, 44, 1})));
  // Closed by the server between two commands: made again, silently, with the line settings.
  socket.closed_until_reconnect = true;
  EXPECT_EQ(ecf_AbreGaveta(), ECF_OK);
  EXPECT_EQ(socket.connects, 2);
  // Lost after the frame went: 11, and the next command connects again.
  socket.answer = "";
  socket.lost_after_frame = true;
  EXPECT_EQ(ecf_AbreGaveta(), ECF_RX_ERROR);
  socket.answer = "!";
  socket.lost_after_frame = false;
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(socket.connects, socket.closes);
  EXPECT_FALSE(socket.connected);
}

// A held raw connection that the server ended (its idle time-out, or another terminal took the
// printer) is made again at the next command. A server that turns the new connection away gives
// 3 or 11, never a byte of its text as the printer's status: with the text at once, the new
// connection is checked as the open's is, tried again within the connect limit, then 3; with the
// text only once the frame came, the read sees the hang-up: 11. Free again, it serves the next
// command.
TEST_F(NetworkLink, AHeldConnectionMadeAgainWhileTheServerIsBusyNeverGivesItsText) {
  Map("COM3", "tcp://127.0.0.1:4001?hold");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  socket.closed_until_reconnect = true;
  socket.busy = true;
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_PORT_OPEN_FAILED);
  EXPECT_LE(socket.NowMs() - start, kConnectTimeoutMs + 100);
  socket.busy = false;
  socket.refuse_after_frame = true;
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_RX_ERROR);
  EXPECT_EQ(ecf_AbreGaveta(), ECF_RX_ERROR);
  socket.refuse_after_frame = false;
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(socket.connects, socket.closes);
}

// A held connection that a middlebox forgot stays up and forwards nothing: the command gets 10,
// and the connection goes, so that the next command connects afresh and gets its answer, as
// without "?hold". The system probes a held connection while it is idle; one per command is not.
TEST_F(NetworkLink, AHeldConnectionThatWentSilentIsMadeAgainAfterItsTimeout) {
  for (const char* entry : {"tcp://127.0.0.1:4001?hold", "rfc2217://127.0.0.1:2217?hold"}) {
    Map("COM3", entry);
    ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK) << entry;
    EXPECT_EQ(socket.keepalive_idle, kKeepAliveIdleS) << entry;
    EXPECT_EQ(socket.keepalive_interval, kKeepAliveIntervalS) << entry;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << entry;
    const int connects = socket.connects;
    socket.blackholed = true;
    ecf_ProximoTimeout("1");
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE) << entry;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << entry;
    EXPECT_EQ(ecf_AbreGaveta(), ECF_OK) << entry;
    EXPECT_EQ(socket.connects, connects + 1) << entry;
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK) << entry;
  }
  socket.keepalive_idle = 0;
  Map("COM3", "tcp://127.0.0.1:4001");
  ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(socket.keepalive_idle, 0u);
}

TEST_F(NetworkLink, AServerThatFloodsRequestsAndStopsReadingCannotHoldACommand) {
  for (const char* entry : {"rfc2217://127.0.0.1:2217", "rfc2217://127.0.0.1:2217?hold"}) {
    Map("COM3", entry);
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += Bytes({255, 253, 24});
    socket.on_connect = std::deque<std::string>(20, flood);
    ASSERT_EQ(ecf_InicializaDLL("COM3"), ECF_OK) << entry;
    socket.reads_first_send_only = true;
    ecf_ProximoTimeout("2");
    const uint64_t start = socket.NowMs();
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_TX_ERROR) << entry;
    // Within the connect limit and the command's time (2 s and 100 ms for its byte).
    EXPECT_LE(socket.NowMs() - start, kConnectTimeoutMs + 2100u) << entry;
    // The answers to the requests never outgrew their room in the queue.
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
    socket.reads_first_send_only = false;
    socket.send_room = SIZE_MAX;
    socket.on_connect.clear();
  }
}

// --- The port alone -------------------------------------------------------------------------

TEST(NetworkPortAlone, ReadTakesBytesUntilTheIntervalAfterTheLastOne) {
  FakeSocket socket;
  NetworkPort port(&socket);
  PortTarget target;
  ASSERT_TRUE(ParsePortTarget("tcp://127.0.0.1:9", &target, nullptr));
  ASSERT_TRUE(port.Configure(target));
  ASSERT_TRUE(port.Open("COM3"));
  port.SetTimeouts(PortTimeouts{100, 100, 10000, 0, 0});
  socket.incoming = {"ab", "cd"};
  char buffer[16] = {};
  uint32_t got = 0;
  const uint64_t start = socket.NowMs();
  EXPECT_TRUE(port.Read(buffer, 10, &got));
  EXPECT_EQ(std::string(buffer, got), "abcd");
  EXPECT_EQ(socket.NowMs() - start, 100u);  // one interval of silence after the last byte
  // Status: what has arrived is queued; CTS is never held; purge drops it all.
  socket.incoming = {"xyz"};
  PortStatus status;
  EXPECT_TRUE(port.QueryStatus(&status));
  EXPECT_EQ(status.in_queue, 3u);
  EXPECT_FALSE(status.cts_hold);
  EXPECT_TRUE(port.WaitForInput(50));
  EXPECT_TRUE(port.PurgeReceive());
  EXPECT_TRUE(port.QueryStatus(&status));
  EXPECT_EQ(status.in_queue, 0u);
  port.Close();
  EXPECT_FALSE(port.Write("a", 1, &got));
}

TEST(NetworkPortAlone, WaitingOnALostConnectionSleepsInsteadOfSpinning) {
  FakePlatform os;
  FakeSocket socket;
  NetworkPort port(&socket);
  PortTarget target;
  ASSERT_TRUE(ParsePortTarget("tcp://127.0.0.1:9", &target, nullptr));
  ASSERT_TRUE(port.Configure(target));
  ASSERT_TRUE(port.Open("x"));
  socket.lost_when_empty = true;
  const int64_t before = os.clock.now_ms;
  EXPECT_FALSE(port.WaitForInput(200));
  EXPECT_EQ(os.clock.now_ms - before, 200);
}

TEST(NetworkPortAlone, TelnetCommandsSplitAcrossReceivesAreTakenOutAndAnswered) {
  FakeSocket socket;
  NetworkPort port(&socket);
  PortTarget target;
  ASSERT_TRUE(ParsePortTarget("rfc2217://127.0.0.1:9", &target, nullptr));
  ASSERT_TRUE(port.Configure(target));
  ASSERT_TRUE(port.Open("x"));
  port.SetTimeouts(PortTimeouts{100, 100, 1000, 0, 0});
  socket.incoming = {Bytes({'a', 255}), Bytes({250, 44, 106}), Bytes({255}),
                     Bytes({240, 'b', 255}), Bytes({253, 1, 255}), Bytes({255, 'c'})};
  char buffer[8] = {};
  uint32_t got = 0;
  EXPECT_TRUE(port.Read(buffer, 4, &got));
  EXPECT_EQ(std::string(buffer, got), Bytes({'a', 'b', 255, 'c'}));
  // The refusal of the option offered (DO ECHO) went out at once, as a receive of commands alone
  // is acknowledged at once.
  EXPECT_NE(socket.AllSent().find(Bytes({255, 252, 1})), std::string::npos);
}

}  // namespace
}  // namespace tamrisk::testing
