// The network port under SERIAL (raw TCP and Telnet with COM port control, over a fake
// connection), and alone.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/serial.h"
#include "fakes.h"
#include "net/network_port.h"
#include "net/port_entry.h"
#include "network_fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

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
  EXPECT_EQ(ecf_Propaganda("\xff"
                           "123"),
            '?');
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].substr(0, 5), "\x1b"
                                         "f12\xff");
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
                                "\x1b"
                                "f12" +
                                Bytes({255, 255}) + std::string(159, ' '));
  // A frame without CTS flow switches it off for its write.
  socket.answer = "!";
  socket.sent.clear();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_EQ(socket.sent.size(), 3u);
  EXPECT_EQ(socket.sent[2].substr(0, 21),
            Bytes({255, 250, 44,  12,  1,   255, 240, 255, 250, 44, 12,
                   2,   255, 240, 255, 250, 44,  5,   1,   255, 240}));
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

// A busy raw server slow to hang up (scheduled late on a loaded machine) is still a busy server:
// once it has spoken, or has turned this open away before, the open waits for its hang-up.
TEST_F(NetworkLink, ABusyRawServerSlowToHangUpStillFailsTheOpen) {
  struct Case {
    const char* what;
    bool text;
    std::deque<uint32_t> delays;
  } cases[] = {
      {"text at once, the hang-up 100 ms later", true, {100, 100, 100, 100, 100}},
      {"a hang-up alone, at once and then 100 ms later", false, {0, 100, 100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    Map("COM3", "tcp://127.0.0.1:4001");
    socket.busy = true;
    socket.busy_text = c.text;
    socket.hang_up_delays = c.delays;
    EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_PORT_OPEN_FAILED) << c.what;
    EXPECT_EQ(socket.connects, socket.closes) << c.what;
    ecf_FinalizaDLL();
  }
  // A server that is no printer's yet talks and stays: the open takes it after the longer wait.
  socket.busy = false;
  socket.on_connect = {"hello\r\n"};
  const uint64_t start = socket.NowMs();
  EXPECT_EQ(ecf_InicializaDLL("COM3"), ECF_OK);
  EXPECT_LE(socket.NowMs() - start, kRefusalEndMs + 10);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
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
  EXPECT_NE(socket.sent.back().find(Bytes({255, 250, 44,  12,  1,  255, 240, 255, 250, 44,  12, 2,
                                           255, 240, 255, 250, 44, 5,   1,   255, 240, 0x1b})),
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

// The port configured for entry and opened, outside the driver.
::testing::AssertionResult OpenAlone(NetworkPort* port, const char* entry) {
  PortTarget target;
  if (!ParsePortTarget(entry, &target, nullptr)) return ::testing::AssertionFailure() << entry;
  if (!port->Configure(target) || !port->Open("COM3")) {
    return ::testing::AssertionFailure() << "not open: " << entry;
  }
  return ::testing::AssertionSuccess();
}

TEST(NetworkPortAlone, ReadTakesBytesUntilTheIntervalAfterTheLastOne) {
  FakeSocket socket;
  NetworkPort port(&socket);
  ASSERT_TRUE(OpenAlone(&port, "tcp://127.0.0.1:9"));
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
  ASSERT_TRUE(OpenAlone(&port, "tcp://127.0.0.1:9"));
  socket.lost_when_empty = true;
  const int64_t before = os.clock.now_ms;
  EXPECT_FALSE(port.WaitForInput(200));
  EXPECT_EQ(os.clock.now_ms - before, 200);
}

TEST(NetworkPortAlone, TelnetCommandsSplitAcrossReceivesAreTakenOutAndAnswered) {
  FakeSocket socket;
  NetworkPort port(&socket);
  ASSERT_TRUE(OpenAlone(&port, "rfc2217://127.0.0.1:9"));
  port.SetTimeouts(PortTimeouts{100, 100, 1000, 0, 0});
  socket.incoming = {Bytes({'a', 255}),      Bytes({250, 44, 106}), Bytes({255}),
                     Bytes({240, 'b', 255}), Bytes({253, 1, 255}),  Bytes({255, 'c'})};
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
