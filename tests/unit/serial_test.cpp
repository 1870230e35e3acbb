// The serial channel over a fake port: every channel code, the order of the tests, the texts.
#include <gtest/gtest.h>

#include "core/serial.h"
#include "fakes.h"

namespace tamrisk::testing {
namespace {

// SERIAL works on the fake port through the pointer given at construction. Code() takes the
// pending channel code, which clears it, as the repeated TakeError in
// ReadFailureTakesItsLineErrors shows.
class SerialTest : public ::testing::Test {
 protected:
  FakeSerialPort port;
  SERIAL serial{&port};
  char buf[64] = {};
  uint32_t n = 0;

  // With these arguments, the port gets a 10000 ms total read constant, and Write and Read refuse
  // more than 10 bytes.
  void Open() { ASSERT_EQ(serial.Open("COM9", 9600, 10, 10), 1); }
  int Code() { return serial.TakeError(nullptr); }
};

// Open overwrites whatever line settings the port had. parity_check is preset true only to prove
// Open clears it.
TEST_F(SerialTest, OpenSetsTheLineAndTimeouts) {
  port.settings.parity_check = true;
  Open();
  EXPECT_EQ(port.opened_device, "COM9");
  EXPECT_EQ(port.settings.baud, 9600u);
  EXPECT_EQ(port.settings.byte_size, 8);
  EXPECT_EQ(port.settings.parity, 0);
  EXPECT_EQ(port.settings.stop_bits, 0);
  EXPECT_FALSE(port.settings.parity_check);
  EXPECT_TRUE(port.settings.cts_flow);
  EXPECT_EQ(port.timeouts.interval_ms, 100u);
  EXPECT_EQ(port.timeouts.total_multiplier_ms, 100u);
  EXPECT_EQ(port.timeouts.total_constant_ms, 10000u);
  EXPECT_EQ(port.timeouts.write_constant_ms, 0u);
}

// Every operation before Open returns 0 and leaves kChanNotOpen. A second Open returns 0 with
// kChanAlreadyOpen and keeps the first device.
TEST_F(SerialTest, LifecycleCodes) {
  EXPECT_EQ(serial.Close(), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  EXPECT_EQ(serial.Purge(0), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  EXPECT_EQ(serial.Write("x", 1, &n, 0), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  EXPECT_EQ(serial.Read(buf, 1, &n, 1), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  EXPECT_EQ(serial.CtsReady(), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  EXPECT_EQ(serial.QueueNotEmpty(0), 0);
  EXPECT_EQ(Code(), kChanNotOpen);
  Open();
  EXPECT_EQ(serial.Open("COM8", 9600, 10, 10), 0);
  EXPECT_EQ(Code(), kChanAlreadyOpen);
  EXPECT_EQ(port.opened_device, "COM9");  // the open port is left alone
  EXPECT_TRUE(serial.is_open());
}

// Each failing stage of Open returns 0 with its own code. When getting or setting the line fails
// after the device opened, the port is closed again, so neither the fake nor SERIAL stays open.
TEST_F(SerialTest, OpenFailuresLeaveNoPortBehind) {
  port.open_ok = false;
  EXPECT_EQ(serial.Open("COM9", 9600, 10, 10), 0);
  EXPECT_EQ(Code(), kChanOpenFailed);
  port.open_ok = true;
  port.get_ok = false;
  EXPECT_EQ(serial.Open("COM9", 9600, 10, 10), 0);
  EXPECT_EQ(Code(), kChanConfigFailed);
  EXPECT_FALSE(port.is_open);
  port.get_ok = true;
  port.set_ok = false;
  EXPECT_EQ(serial.Open("COM9", 9600, 10, 10), 0);
  EXPECT_EQ(Code(), kChanConfigFailed);
  EXPECT_FALSE(port.is_open);
  EXPECT_FALSE(serial.is_open());
}

// Purge(3) makes no port call and succeeds. 1 purges receive, 2 purges transmit, and 0 purges
// both, so a failing transmit purge makes Purge(0) fail with kChanPurgeFailed.
TEST_F(SerialTest, PurgeKinds) {
  Open();
  port.calls.clear();
  EXPECT_EQ(serial.Purge(3), 1);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(serial.Purge(1), 1);
  EXPECT_EQ(serial.Purge(2), 1);
  EXPECT_EQ(port.calls, (std::vector<std::string>{"PurgeReceive", "PurgeTransmit"}));
  port.purge_tx_ok = false;
  EXPECT_EQ(serial.Purge(0), 0);
  EXPECT_EQ(Code(), kChanPurgeFailed);
}

// 1 looks at the receive queue and 2 at the transmit queue, while 0 needs both non-empty. With 3
// in and 0 out, 0 gives 0, and it gives 1 once out_queue is 1.
TEST_F(SerialTest, QueueNotEmptyForBothNeedsBothQueues) {
  Open();
  port.status.in_queue = 3;
  EXPECT_EQ(serial.QueueNotEmpty(1), 1);
  EXPECT_EQ(serial.QueueNotEmpty(2), 0);
  EXPECT_EQ(serial.QueueNotEmpty(0), 0);
  port.status.out_queue = 1;
  EXPECT_EQ(serial.QueueNotEmpty(0), 1);
}

// Even with all three faults set, pending transmit bytes are reported first, then a size above 10,
// then CTS held. A refused write sends no frame.
TEST_F(SerialTest, WriteTestsPendingThenSizeThenCts) {
  Open();
  port.status.out_queue = 5;
  port.status.cts_hold = true;
  EXPECT_EQ(serial.Write(buf, 11, &n, 1), 0);
  EXPECT_EQ(Code(), kChanTxPending);
  port.status.out_queue = 0;
  EXPECT_EQ(serial.Write(buf, 11, &n, 1), 0);
  EXPECT_EQ(Code(), kChanBufferTooSmall);
  EXPECT_EQ(serial.Write(buf, 10, &n, 1), 0);
  EXPECT_EQ(Code(), kChanCtsTimeout);
  EXPECT_TRUE(port.frames.empty());
  // Without CTS flow the write goes out regardless, and the port is reconfigured once.
  int sets = port.set_settings_calls;
  EXPECT_EQ(serial.Write("ab", 2, &n, 0), 1);
  EXPECT_EQ(serial.Write("cd", 2, &n, 0), 1);
  EXPECT_EQ(port.set_settings_calls, sets + 1);
  EXPECT_FALSE(port.settings.cts_flow);
  EXPECT_EQ(port.frames, (std::vector<std::string>{"ab", "cd"}));
}

// Writing with last argument 0 changes the port settings, so with set_ok false it fails with
// kChanConfigFailed. A failing send gives kChanTxError.
TEST_F(SerialTest, WriteFailures) {
  Open();
  port.set_ok = false;
  EXPECT_EQ(serial.Write("a", 1, &n, 0), 0);
  EXPECT_EQ(Code(), kChanConfigFailed);
  port.set_ok = true;
  port.write_ok = false;
  EXPECT_EQ(serial.Write("a", 1, &n, 1), 0);
  EXPECT_EQ(Code(), kChanTxError);
}

// A short read returns 0 with n at the bytes received and kChanIncomplete, whose text is the
// generic one. The last argument 2 becomes a 2000 ms total constant, and a null n is accepted when
// the read completes.
TEST_F(SerialTest, ReadReportsWhatItGot) {
  Open();
  port.rx = "ab";
  EXPECT_EQ(serial.Read(buf, 5, &n, 2), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::string(buf, 2), "ab");
  EXPECT_EQ(port.timeouts.total_constant_ms, 2000u);
  char text[kChannelTextSize];
  EXPECT_EQ(serial.TakeError(text), kChanIncomplete);
  EXPECT_STREQ(text, "Erro desconhecido");
  EXPECT_EQ(serial.Read(buf, 11, &n, 1), 0);
  EXPECT_EQ(Code(), kChanBufferTooSmall);
  port.rx = "xyz";
  EXPECT_EQ(serial.Read(buf, 3, nullptr, 1), 1);
}

// An empty read while CTS is held reports kChanCtsTimeout instead of kChanIncomplete.
TEST_F(SerialTest, NothingReadWhileCtsHeldIsACtsTimeout) {
  Open();
  port.status.cts_hold = true;
  EXPECT_EQ(serial.Read(buf, 1, &n, 2), 0);
  EXPECT_EQ(Code(), kChanCtsTimeout);
  port.status.cts_hold = false;
  EXPECT_EQ(serial.Read(buf, 1, &n, 2), 0);
  EXPECT_EQ(Code(), kChanIncomplete);
}

// On a failed read, the line error flags choose the code, and with several flags one wins: parity
// over framing, overrun over break, device error and framing, and transmit-full over parity and
// break. With no flag, the code stays kChanRxError.
TEST_F(SerialTest, ReadFailureTakesItsLineErrors) {
  struct {
    uint32_t flags;
    int code;
  } cases[] = {
      {0, kChanRxError},
      {kLineBreak, kChanBreak},
      {kLineIoError, kChanDeviceError},
      {kLineFrame, kChanFraming},
      {kLineOverrun, kChanOverrun},
      {kLineRxOver, kChanRxOverflow},
      {kLineRxParity, kChanParity},
      {kLineTxFull, kChanTxFull},
      {kLineFrame | kLineRxParity, kChanParity},
      {kLineBreak | kLineIoError | kLineFrame | kLineOverrun, kChanOverrun},
      {kLineTxFull | kLineRxParity | kLineBreak, kChanTxFull},
      {0x2000, kChanRxError},  // flags outside the seven leave the code as it was
  };
  Open();
  port.read_ok = false;
  port.rx = "ab";  // what came before the failure is still reported
  EXPECT_EQ(serial.Read(buf, 5, &n, 1), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(Code(), kChanRxError);
  for (const auto& c : cases) {
    port.failure_errors = c.flags;
    EXPECT_EQ(serial.Read(buf, 1, &n, 1), 0);
    EXPECT_EQ(Code(), c.code) << std::hex << c.flags;
    EXPECT_EQ(Code(), kChanNone);  // taken once
  }
}

// Codes without text of their own, 10 and 19 among those checked, get the generic text, and 0
// gives an empty text. Every text for codes 0 through 19 is under 40 characters.
TEST_F(SerialTest, TextsOfEveryCode) {
  EXPECT_STREQ(ChannelText(0), "");
  EXPECT_STREQ(ChannelText(6), "Buffer muito pequeno para comunicacao");
  EXPECT_STREQ(ChannelText(18), "Buffer de transmissao serial esta cheio");
  EXPECT_STREQ(ChannelText(10), "Erro desconhecido");
  EXPECT_STREQ(ChannelText(19), "Erro desconhecido");
  for (int code = 0; code <= 19; ++code) EXPECT_LT(std::strlen(ChannelText(code)), 40u);
}

// Close clears a framing code that was never taken.
TEST_F(SerialTest, CloseClearsAPendingCode) {
  Open();
  port.read_ok = false;
  port.failure_errors = kLineFrame;
  serial.Read(buf, 1, &n, 1);
  EXPECT_EQ(serial.Close(), 1);
  EXPECT_EQ(Code(), kChanNone);
  // A failure survives later successes until it is taken.
  Open();
  serial.Read(buf, 1, &n, 1);
  port.read_ok = true;
  EXPECT_EQ(serial.Purge(0), 1);
  EXPECT_EQ(Code(), kChanFraming);
}

// When the status query fails, CTS reads as ready and the queues read as empty, so a write with
// CTS checking still goes out.
TEST_F(SerialTest, FailedStatusQueryReadsAsEmptyAndReady) {
  Open();
  port.query_ok = false;
  EXPECT_EQ(serial.CtsReady(), 1);
  EXPECT_EQ(serial.QueueNotEmpty(1), 0);
  EXPECT_EQ(serial.Write("a", 1, &n, 1), 1);
}

// A port that answers only the status parts it is asked for, as the POSIX port does: the channel
// must ask for every part it then looks at.
class PartsOnlyPort : public FakeSerialPort {
 public:
  // Fills only the parts asked for and always copies errors, leaving the rest at PortStatus
  // defaults. A channel that forgets to ask for a part therefore reads a default.
  bool QueryStatusParts(PortStatus* s, uint32_t parts) override {
    PortStatus all;
    if (!QueryStatus(&all)) return false;
    *s = PortStatus{};
    s->errors = all.errors;
    if (parts & kStatusInQueue) s->in_queue = all.in_queue;
    if (parts & kStatusOutQueue) s->out_queue = all.out_queue;
    if (parts & kStatusCtsHold) s->cts_hold = all.cts_hold;
    return true;
  }
};

// Each case opens a fresh channel on the parts-only fake. If a query left a part out of its
// request, that part would read as its default and the expected result would not hold.
TEST(SerialStatusParts, EachQueryAsksForWhatItLooksAt) {
  struct Case {
    const char* name;
    uint32_t in_queue, out_queue;
    bool cts_hold;
    int (*query)(SERIAL&);
    int expected;
  } cases[] = {
      {"receive queue", 3, 0, false, [](SERIAL& s) { return s.QueueNotEmpty(1); }, 1},
      {"transmit queue", 0, 5, false, [](SERIAL& s) { return s.QueueNotEmpty(2); }, 1},
      {"both queues", 3, 5, false, [](SERIAL& s) { return s.QueueNotEmpty(0); }, 1},
      {"both, transmit empty", 3, 0, false, [](SERIAL& s) { return s.QueueNotEmpty(0); }, 0},
      {"CTS held", 0, 0, true, [](SERIAL& s) { return s.CtsReady(); }, 0},
      {"CTS ready", 0, 0, false, [](SERIAL& s) { return s.CtsReady(); }, 1},
  };
  for (const Case& c : cases) {
    PartsOnlyPort port;
    SERIAL serial{&port};
    ASSERT_EQ(serial.Open("COM9", 9600, 10, 10), 1);
    port.status.in_queue = c.in_queue;
    port.status.out_queue = c.out_queue;
    port.status.cts_hold = c.cts_hold;
    EXPECT_EQ(c.query(serial), c.expected) << c.name;
  }
}

// Write must ask for the transmit queue to see pending bytes, and the framing flag still arrives
// through errors without being asked for.
TEST(SerialStatusParts, WriteSeesPendingBytesAndLineErrorsStillArrive) {
  PartsOnlyPort port;
  SERIAL serial{&port};
  uint32_t n = 0;
  ASSERT_EQ(serial.Open("COM9", 9600, 10, 10), 1);
  port.status.out_queue = 2;
  EXPECT_EQ(serial.Write("a", 1, &n, 0), 0);
  EXPECT_EQ(serial.TakeError(nullptr), kChanTxPending);
  port.status.out_queue = 0;
  port.write_ok = false;
  port.failure_errors = kLineFrame;
  EXPECT_EQ(serial.Write("a", 1, &n, 0), 0);
  EXPECT_EQ(serial.TakeError(nullptr), kChanFraming);
}

}  // namespace
}  // namespace tamrisk::testing

namespace tamrisk::testing {
namespace {

// A port whose system purges both queues in one call, counting the status queries it answers.
class OneCallPurgePort : public FakeSerialPort {
 public:
  int queries = 0;
  // Stands for a system that purges both queues in one call. It fails when either fake purge flag
  // is off.
  bool PurgeBoth() override {
    calls.push_back("PurgeBoth");
    return purge_rx_ok && purge_tx_ok;
  }
  // Counts every status query, so the test can tell which reads ask about CTS.
  bool QueryStatusParts(PortStatus* s, uint32_t parts) override {
    ++queries;
    return FakeSerialPort::QueryStatusParts(s, parts);
  }
};

// Purge(0) goes through PurgeBoth alone rather than two separate purges, and its failure still
// gives kChanPurgeFailed.
TEST(SerialCalls, BothPurgesInOneCallAndCtsAskedOnlyWhenNothingCame) {
  OneCallPurgePort port;
  SERIAL serial{&port};
  ASSERT_EQ(serial.Open("COM9", 9600, 10, 10), 1);
  port.calls.clear();
  EXPECT_EQ(serial.Purge(0), 1);
  EXPECT_EQ(port.calls, std::vector<std::string>{"PurgeBoth"});
  port.purge_tx_ok = false;
  EXPECT_EQ(serial.Purge(0), 0);
  EXPECT_EQ(serial.TakeError(nullptr), kChanPurgeFailed);

  // A reply that came decides the read whatever CTS says; only an empty read asks.
  char buf[4];
  uint32_t n = 0;
  port.status.cts_hold = true;
  port.rx = "!";
  port.queries = 0;
  // The byte arrived, so the read succeeds with no status query although CTS is held.
  EXPECT_EQ(serial.Read(buf, 1, &n, 1), 1);
  EXPECT_EQ(port.queries, 0);
  // Nothing is left to read, so this read makes its one status query, finds CTS held and fails.
  EXPECT_EQ(serial.Read(buf, 1, &n, 1), 0);
  EXPECT_EQ(port.queries, 1);
  EXPECT_EQ(serial.TakeError(nullptr), kChanCtsTimeout);
}

}  // namespace
}  // namespace tamrisk::testing
