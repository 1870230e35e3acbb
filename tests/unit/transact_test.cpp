// One exchange over either link: results, the one-shot timeout, failures and their trace entries.
#include <gtest/gtest.h>

#include "core/driver_state.h"
#include "core/serial.h"
#include "core/transact.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

// The literal is split after "\x1b" so that the following 'f' is not read as another hex digit of
// the escape; this is the status frame the library receives (see
// LibraryLinkPassesFrameLengthsAndFlag).
const std::string kStatusFrame = "\x1b"
                                 "f00";

class TransactTest : public ::testing::Test {
 protected:
  FakePlatform os;
  std::string Trace() { return os.files.Read("Mon.log"); }
  // Marking the library present with a connect answer of 1 makes the open use the library link.
  // ASSERT_EQ in a void helper returns only from the helper, so the calling test continues after a
  // failed open.
  void OpenLibraryLink() {
    Fiscal().present = true;
    Fiscal().connect_answer = 1;
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  }
  // Leaves the library settings as they are, so the exchanges in these tests reach os.serial, as
  // SerialExchangeOpensPurgesWritesReadsAndCloses shows.
  void OpenSerialLink() { ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK); }
};

// While the driver is closed, no TX entry is traced. The one-shot 7 set before opening is still
// used by the first exchange after the open.
TEST_F(TransactTest, ClosedDriverGives2AndKeepsThePendingTimeout) {
  ecf_LogSerial("1");
  ecf_ProximoTimeout("7");
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_NOT_OPEN);
  EXPECT_EQ(ecf_AbreGaveta(), ECF_NOT_OPEN);
  EXPECT_EQ(Trace().find("TX ["), std::string::npos);
  OpenLibraryLink();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(Fiscal().timeouts.back(), 7);
}

// The first sale runs with the one-shot 7. The second sale falls back to 15.
TEST_F(TransactTest, OneShotTimeoutReplacesOnlyTheNextExchange) {
  OpenLibraryLink();
  ecf_ProximoTimeout("7");
  ecf_VendaItem("1", "X", "1", "1", "T1", "UN", "0");
  ecf_VendaItem("1", "X", "1", "1", "T1", "UN", "0");
  EXPECT_EQ(Fiscal().timeouts, (std::vector<int>{7, 15}));
}

// The status command is sent with a reply limit of 1 and a timeout of 2. Its flag is 0, while the
// drawer command's flag is 1.
TEST_F(TransactTest, LibraryLinkPassesFrameLengthsAndFlag) {
  OpenLibraryLink();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(Fiscal().requests.back(), kStatusFrame);
  EXPECT_EQ(Fiscal().reply_limits.back(), 1);
  EXPECT_EQ(Fiscal().timeouts.back(), 2);
  EXPECT_EQ(Fiscal().flags.back(), 0);  // the status command runs without CTS flow control
  ecf_AbreGaveta();
  EXPECT_EQ(Fiscal().flags.back(), 1);
}

// Library answers of 0, 5 and -1 all give ECF_OK. A deliver count of 0 makes even answer 0
// incomplete.
TEST_F(TransactTest, LibraryAnswersMapToResults) {
  struct {
    int answer;
    int deliver;
    int result;
  } cases[] = {
      {0, -1, ECF_OK},
      {5, -1, ECF_OK},
      {-1, -1, ECF_OK},
      {-100, -1, ECF_TX_ERROR},
      {-102, -1, ECF_TX_ERROR},
      {-101, -1, ECF_REPLY_INCOMPLETE},
      // A reply shorter than asked is incomplete, never the stale byte left in the buffer.
      {0, 0, ECF_REPLY_INCOMPLETE},
  };
  OpenLibraryLink();
  for (const auto& c : cases) {
    Fiscal().process_answer = c.answer;
    Fiscal().deliver = c.deliver;
    EXPECT_EQ(ecf_EstadoImpressora(), c.result) << c.answer << " " << c.deliver;
  }
}

// A 30-byte reply fills out and is terminated in out[30]. Delivering only 12 of the 30 bytes gives
// ECF_REPLY_INCOMPLETE.
TEST_F(TransactTest, ShortRegisterReadOverTheLibraryIsIncomplete) {
  OpenLibraryLink();
  Fiscal().respond = [](const std::string&) { return std::string(30, 'R'); };
  char out[31];
  EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_OK);
  EXPECT_EQ(std::string(out), std::string(30, 'R'));
  Fiscal().deliver = 12;
  EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_REPLY_INCOMPLETE);
}

// A failed exchange leaves its TX entry and an "Erro DLL" entry with the result 10, but no RX
// entry.
TEST_F(TransactTest, LibraryFailuresAreTracedWithoutRxEntry) {
  os.StoreSwitch("1");
  OpenLibraryLink();
  Fiscal().process_answer = -101;
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE);
  std::string t = Trace();
  EXPECT_NE(t.find("\r\nTX [10:20:30 045ms] - \x1b"
                   "f00"),
            std::string::npos);
  EXPECT_NE(t.find("\r\nErro DLL [10:20:30 045ms] - 10"), std::string::npos);
  EXPECT_EQ(t.find("RX ["), std::string::npos);
}

TEST_F(TransactTest, LibraryWithoutProcessFunctionGives20) {
  OpenLibraryLink();
  Fiscal().missing = {"ProcessFiscalCmd"};
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_FILE_ERROR);
}

// The single reply byte is returned as the result, from 0 through 255.
TEST_F(TransactTest, StatusBytesPassThroughUnchanged) {
  OpenSerialLink();
  for (int status : {0, 10, 33, 127, 128, 255}) {
    os.serial.respond = [status](const std::string&) { return std::string(1, char(status)); };
    EXPECT_EQ(ecf_AbreGaveta(), status);
  }
}

// The expected order: settings are read and set, both directions are purged, settings are set
// again, and only then is the frame written. The 2000 ms constant is the status command's 2 in
// milliseconds. The "!" in the RX entry is byte 33, which is ECF_OK.
TEST_F(TransactTest, SerialExchangeOpensPurgesWritesReadsAndCloses) {
  os.StoreSwitch("1");
  OpenSerialLink();
  os.serial.calls.clear();
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(os.serial.calls,
            (std::vector<std::string>{"Open", "GetSettings", "SetSettings", "PurgeReceive",
                                      "PurgeTransmit", "SetSettings", "Write", "Read", "Close"}));
  EXPECT_FALSE(os.serial.settings.cts_flow);  // switched off for the status command
  EXPECT_EQ(os.serial.timeouts.total_constant_ms, 2000u);
  std::string t = Trace();
  EXPECT_NE(t.find("\r\nTX [10:20:30 045ms] - \x1b"
                   "f00\r\nRX [10:20:30 045ms] - !"),
            std::string::npos);
}

TEST_F(TransactTest, SilentPrinterOnSerialGives10ClosesThePortAndTracesNoRx) {
  os.StoreSwitch("1");
  OpenSerialLink();
  os.serial.respond = [](const std::string&) { return std::string(); };
  EXPECT_EQ(ecf_AbreGaveta(), ECF_REPLY_INCOMPLETE);
  EXPECT_FALSE(os.serial.is_open);
  std::string t = Trace();
  EXPECT_NE(t.find("Erro DLL [10:20:30 045ms] - 10"), std::string::npos);
  EXPECT_EQ(t.find("RX ["), std::string::npos);
}

// The write failure reports parity and framing errors together, and the purge after it also fails.
// The result is still the parity error from the first cause.
TEST_F(TransactTest, SerialFailureKeepsTheFirstCauseNotThePurgeOrClose) {
  OpenSerialLink();
  os.serial.write_ok = false;
  os.serial.failure_errors = kLineRxParity | kLineFrame;
  os.serial.purge_rx_ok = false;  // the purge after the failure fails too
  EXPECT_EQ(ecf_AbreGaveta(), ECF_PARITY_ERROR);
  EXPECT_FALSE(os.serial.is_open);
}

// Opening the port directly beforehand makes the exchange's own open give ECF_ALREADY_OPEN.
TEST_F(TransactTest, PortHeldOpenGives1) {
  OpenSerialLink();
  DriverSerial().Open("COM5", 9600, 4106, 4106);  // as a capture that left it open would
  EXPECT_EQ(ecf_AbreGaveta(), ECF_ALREADY_OPEN);
}

// The first reply byte 0x15 is copied but does not become the result. The 30 bytes are terminated
// at out[30], and a null buffer still gives ECF_OK.
TEST_F(TransactTest, RegisterReadReturns33WhateverTheFirstByte) {
  OpenSerialLink();
  os.serial.respond = [](const std::string&) { return std::string("\x15") + std::string(29, '9'); };
  char out[40];
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(ecf_LeRegistrador("7", out), ECF_OK);
  EXPECT_EQ(out[0], '\x15');
  EXPECT_EQ(out[30], 0);
  EXPECT_EQ(ecf_LeRegistrador("7", nullptr), ECF_OK);  // nothing copied to a null buffer
}

// Each code indexes the table: code 5 gives 12, code 18 gives 19. Codes 19 and above, and negative
// codes, give ECF_CHANNEL_FAILURE.
TEST_F(TransactTest, MapChannelErrorCoversEveryCode) {
  const int expected[] = {29, 5, 1, 3, 4, 12, 7, 8, 6, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19};
  for (int code = 0; code <= 18; ++code) EXPECT_EQ(MapChannelError(code), expected[code]) << code;
  EXPECT_EQ(MapChannelError(19), ECF_CHANNEL_FAILURE);
  EXPECT_EQ(MapChannelError(-1), ECF_CHANNEL_FAILURE);
}

// The expected bytes are built with an explicit length of 13 so that the zero bytes after B are
// part of the match. The frame's LF shows up in the trace as CR LF.
TEST_F(TransactTest, TraceStoresRawBytesWithLfAsCrLf) {
  os.StoreSwitch("1");
  OpenLibraryLink();
  ecf_LinhasLivres("5", "A\nB");
  std::string t = Trace();
  std::string frame_start = std::string("\x1b"
                                        "f48005A\r\nB\0\0\0",
                                        13);
  EXPECT_NE(t.find(frame_start), std::string::npos);
}

}  // namespace
}  // namespace tamrisk::testing
