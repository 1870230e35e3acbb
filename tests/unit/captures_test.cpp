// The captured replies over fakes: the frames, the first exchange, the capture loop on both links
// with its idle limits on an injected clock, the end-of-text test, the file as stored, and every
// path that must close the port and the file.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/frame.h"
#include "core/serial.h"
#include "fakes.h"
#include "tamrisk.h"
#include "../text_mode.h"

namespace tamrisk::testing {
namespace {

const char kPath[] = "capture.txt";

std::string Esc(const std::string& rest) {
  return "\x1b"
         "f" +
         rest;
}

// Every byte value but 3 (which would end a reading) and 0 (which hides a 3 behind it), with
// line feeds among them.
std::string Stream(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) {
    unsigned char c = static_cast<unsigned char>(i % 256);
    if (c == 0 || c == 3) continue;
    s += static_cast<char>(c);
    if (i % 61 == 0 && s.size() < n) s += '\n';
  }
  return s;
}

class CaptureTest : public ::testing::Test {
 protected:
  FakePlatform os;

  std::string Trace() { return os.files.Read("Mon.log"); }
  std::string File() { return os.files.Content(kPath); }
  bool HasFile() { return os.files.Exists(kPath); }
  bool PortClosed() { return !os.serial.is_open && !DriverSerial().is_open(); }

  void OpenSerialLink() {
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
    os.serial.frames.clear();
  }
  void OpenLibraryLink() {
    Fiscal().present = true;
    Fiscal().connect_answer = 1;
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  }
  // Bytes that reach the port's receive queue ms milliseconds from now.
  void Arrive(int64_t ms, const std::string& bytes) {
    os.serial.arrivals.push_back({os.clock.now_ms + ms, bytes});
  }
  // The printer answers the first frame with these bytes (its status first).
  void Answer(const std::string& bytes) {
    os.serial.respond = [bytes](const std::string&) { return bytes; };
  }
  // A status command after a capture works only when the capture closed the port.
  void ExpectPortReleased() {
    Answer("!");
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
    EXPECT_EQ(os.files.open_handles(), 0);
  }
};

int LeECF4() { return ecf_LeECF("4", "", "", "", kPath); }
int Velmora() { return ecf_Velmora("EmiteLeituraX;", kPath); }
int LeCMC7() { return ecf_LeCMC7(kPath); }

struct Export {
  const char* name;
  std::function<int()> call;
};

const Export kCaptures[] = {{"LeECF", LeECF4}, {"Velmora", Velmora}, {"LeCMC7", LeCMC7}};

TEST_F(CaptureTest, ClosedDriverGives2SendsNothingAndMakesNoFile) {
  for (const Export& e : kCaptures) {
    EXPECT_EQ(e.call(), ECF_NOT_OPEN) << e.name;
  }
  OpenSerialLink();
  ecf_FinalizaDLL();
  for (const Export& e : kCaptures) {
    EXPECT_EQ(e.call(), ECF_NOT_OPEN) << e.name;
  }
  EXPECT_TRUE(os.serial.frames.empty());
  EXPECT_FALSE(HasFile());
}

// ----- ecf_LeECF -----

TEST_F(CaptureTest, ReadingWithAnOrdinaryModeReturnsTheStatusAndMakesNoFile) {
  OpenSerialLink();
  Answer("\x2a");
  EXPECT_EQ(ecf_LeECF("1", "01012026", "123456789", "XY", kPath), 0x2a);
  EXPECT_EQ(os.serial.frames, std::vector<std::string>{Esc("161") + "01012026" + "12345678" + "X"});
  EXPECT_EQ(os.serial.timeouts.total_constant_ms, 180000u);
  EXPECT_TRUE(os.serial.settings.cts_flow);
  EXPECT_FALSE(HasFile());
  ExpectPortReleased();
}

TEST_F(CaptureTest, ReadingFieldsAreRightAlignedAndEmptyCharactersSendAZero) {
  OpenSerialLink();
  Answer("\x2a");
  ecf_LeECF("", "1", "22", "", kPath);
  EXPECT_EQ(os.serial.frames.back(),
            Esc("16") + std::string(1, '\0') + "       1" + "      22" + std::string(1, '\0'));
}

TEST_F(CaptureTest, ChunkedReadingIsCapturedWholeAndEndsRightAfterTheEtxChunk) {
  OpenSerialLink();
  Answer("!");
  Arrive(200, "AB\nC");
  Arrive(500, "DE\r\n");
  Arrive(900, "F\x03GH");  // bytes behind the 3 in the same chunk belong to the capture
  Arrive(1200, "late");    // after the end
  EXPECT_EQ(ecf_LeECF("4", "", "", "", kPath), ECF_OK);
  EXPECT_EQ(File(), "!AB\r\nCDE\r\r\nF\x03GH");
  EXPECT_LT(os.clock.now_ms, 1200);
  ExpectPortReleased();
}

TEST_F(CaptureTest, EveryReadingModeFromFourToSevenCaptures) {
  OpenSerialLink();
  for (const char* mode : {"4", "5", "6", "7"}) {
    Answer(std::string("!data\x03"));
    EXPECT_EQ(ecf_LeECF(mode, "", "", "", kPath), ECF_OK) << mode;
    EXPECT_EQ(File(), "!data\x03") << mode;
  }
}

TEST_F(CaptureTest, MegabyteReadingArrivesByteForByte) {
  OpenSerialLink();
  Answer("!");
  const std::string data = Stream(1 << 20);
  const size_t piece = 3000;  // pieces that do not line up with the reads
  for (size_t at = 0, i = 0; at < data.size(); at += piece, ++i) {
    Arrive(static_cast<int64_t>(i) * 5 + 5, data.substr(at, piece));
  }
  Arrive(static_cast<int64_t>(data.size() / piece) * 5 + 10, "\x03");
  EXPECT_EQ(LeECF4(), ECF_OK);
  const std::string file = File();
  ASSERT_EQ(file.size(), Stored("!" + data + "\x03").size());
  EXPECT_TRUE(file == Stored("!" + data + "\x03"));
}

TEST_F(CaptureTest, ReadingIdleLimitIsTheOneShotTimeoutOrTenMinutes) {
  struct Case {
    const char* next_timeout;  // "" leaves none pending
    uint32_t first_exchange_ms;
    int64_t idle_limit_s;
  } cases[] = {{"", 180000, 600}, {"30", 30000, 30}, {"2", 2000, 2}};
  OpenSerialLink();
  for (const Case& c : cases) {
    if (c.next_timeout[0] != '\0') ecf_ProximoTimeout(c.next_timeout);
    Answer("!");
    Arrive(1500, "x");  // read at 1.5 s, the read ends at 1.6 s: the mark is second 1
    const int64_t start_ms = os.clock.now_ms;
    os.serial.total_constants.clear();
    EXPECT_EQ(LeECF4(), ECF_OK);
    // Set at the open, for the first exchange's read, for the capture's reads.
    EXPECT_EQ(os.serial.total_constants,
              (std::vector<uint32_t>{10000, c.first_exchange_ms, 10000}));
    EXPECT_EQ(File(), "!x");
    // The capture ends on the first clock reading at least the limit plus one second past the
    // mark, and not long after it (the loop waits in short steps).
    const int64_t mark_ms = (start_ms + 1600) / 1000 * 1000;
    EXPECT_GE(os.clock.now_ms, mark_ms + (c.idle_limit_s + 1) * 1000) << c.next_timeout;
    EXPECT_LT(os.clock.now_ms, mark_ms + (c.idle_limit_s + 1) * 1000 + 100) << c.next_timeout;
    EXPECT_EQ(ThreadTimeout(), 0);
  }
}

TEST_F(CaptureTest, EtxBehindAZeroByteInTheSameChunkIsNotSeen) {
  OpenSerialLink();
  ecf_ProximoTimeout("2");
  Answer("!");
  Arrive(100, std::string("A\0\x03"
                          "B",
                          4));
  EXPECT_EQ(LeECF4(), ECF_OK);
  EXPECT_EQ(File(), std::string("!A\0\x03"
                                "B",
                                5));
  EXPECT_GE(os.clock.now_ms, 3000);  // ended by the idle limit, not by the 3
}

// ----- ecf_Velmora -----

TEST_F(CaptureTest, RawCommandFrameCarriesTheTextAndItsLength) {
  struct Case {
    std::string text;
    std::string frame;
  } cases[] = {
      {"EmiteLeituraX;", Esc("600014EmiteLeituraX;")},
      {"", Esc("600000")},
      {std::string(4088, 'v'), Esc("604088") + std::string(4088, 'v')},
  };
  OpenSerialLink();
  for (const Case& c : cases) {
    Answer("OK");
    os.serial.frames.clear();
    EXPECT_EQ(ecf_Velmora(c.text.c_str(), kPath), ECF_OK) << c.text.size();
    EXPECT_EQ(os.serial.frames, std::vector<std::string>{c.frame}) << c.text.size();
    EXPECT_EQ(File(), "OK");
  }
  EXPECT_EQ(os.serial.frames.back().size(), 4096u);
  EXPECT_EQ(g_command_frame[4096], 0);  // the zero behind the text stays inside the frame
}

TEST_F(CaptureTest, RawCommandTooLongForTheBufferSendsNothingAndGives7) {
  OpenSerialLink();
  ecf_LogSerial("1");
  const std::string text(4089, 'v');
  EXPECT_EQ(ecf_Velmora(text.c_str(), kPath), ECF_BUFFER_LIMIT);
  EXPECT_TRUE(os.serial.frames.empty());
  EXPECT_FALSE(HasFile());
  EXPECT_TRUE(PortClosed());
  EXPECT_NE(Trace().find("Erro DLL [10:20:30 045ms] - 7"), std::string::npos);
}

TEST_F(CaptureTest, RawCommandReplyIsCapturedUntilMoreThanASecondOfSilence) {
  OpenSerialLink();
  Answer("E");
  Arrive(300, "miteLeituraX;\nOK\n");
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(os.serial.timeouts.total_constant_ms, 10000u);  // the capture's reads
  EXPECT_EQ(File(), "EmiteLeituraX;\r\nOK\r\n");
  // The read ended at 0.4 s (second 0): the first reading of second 2 ends the capture.
  EXPECT_GE(os.clock.now_ms, 2000);
  EXPECT_LT(os.clock.now_ms, 2100);
  ExpectPortReleased();
}

TEST_F(CaptureTest, SlowStreamWithPausesUnderASecondIsNotCut) {
  OpenSerialLink();
  Answer("<");
  std::string expected = "<";
  for (int i = 1; i <= 12; ++i) {
    Arrive(i * 950, std::string(1, static_cast<char>('a' + i)));
    expected += static_cast<char>('a' + i);
  }
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(File(), expected);
}

// At 9600 baud a full chunk takes over four seconds to read; the idle time counts from the end
// of that read, or a long answer would be cut after its first chunk.
TEST_F(CaptureTest, ReadsLongerThanTheIdleLimitDoNotEndTheCapture) {
  OpenSerialLink();
  Answer("!");
  const std::string data = Stream(12000);
  // A byte a millisecond, in pieces that a whole chunk ends with: the queue is empty after it.
  for (size_t at = 0; at < data.size(); at += 5) {
    Arrive(static_cast<int64_t>(at) + 5, data.substr(at, 5));
  }
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_TRUE(File() == Stored("!" + data));
}

TEST_F(CaptureTest, ExistingCaptureFileIsEmptiedFirst) {
  OpenSerialLink();
  os.files.files[kPath].data = "an older and longer capture";
  Answer("new");
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(File(), "new");
}

// ----- ecf_LeCMC7 -----

TEST_F(CaptureTest, Cmc7StatusDecidesWhetherDataIsCaptured) {
  struct Case {
    std::string answer;
    int result;
    bool file;
    std::string stored;
  } cases[] = {
      {"!", ECF_OK, false, ""},
      {"\x02<001<002>003:", ECF_OK, true, "\x02<001<002>003:"},
      {"\x02", ECF_OK, true, "\x02"},
      {"\xc8", 200, false, ""},
  };
  OpenSerialLink();
  for (const Case& c : cases) {
    os.files.files.clear();
    Answer(c.answer);
    os.serial.frames.clear();
    os.serial.total_constants.clear();
    EXPECT_EQ(LeCMC7(), c.result) << c.answer;
    EXPECT_EQ(os.serial.frames, std::vector<std::string>{Esc("53")});
    ASSERT_GE(os.serial.total_constants.size(), 2u);
    EXPECT_EQ(os.serial.total_constants[1], 3000u);
    EXPECT_EQ(HasFile(), c.file) << c.answer;
    EXPECT_EQ(File(), c.stored) << c.answer;
    EXPECT_TRUE(PortClosed());
  }
}

TEST_F(CaptureTest, Cmc7CaptureEndsAfterMoreThanTwoSecondsOfSilence) {
  OpenSerialLink();
  Answer("\x02");
  Arrive(100, "<123");
  EXPECT_EQ(LeCMC7(), ECF_OK);
  EXPECT_EQ(File(), "\x02<123");
  EXPECT_GE(os.clock.now_ms, 3000);
  EXPECT_LT(os.clock.now_ms, 3100);
}

TEST_F(CaptureTest, SilentCmc7PrinterGives10AfterTheOneShotTimeout) {
  OpenSerialLink();
  Answer("");
  ecf_ProximoTimeout("1");
  EXPECT_EQ(LeCMC7(), ECF_REPLY_INCOMPLETE);
  EXPECT_EQ(os.serial.total_constants.back(), 1000u);
  EXPECT_FALSE(HasFile());
  ExpectPortReleased();
}

// ----- Failures common to the three -----

// A first exchange that fails on the link returns its code and makes no file; its port is closed.
TEST_F(CaptureTest, FirstExchangeFailingOnTheLinkGivesItsCodeAndNoFile) {
  struct Case {
    const char* what;
    std::function<void(FakeSerialPort&)> setup;
    int result;
  } cases[] = {
      {"silent printer",
       [](FakeSerialPort& p) { p.respond = [](const std::string&) { return ""; }; },
       ECF_REPLY_INCOMPLETE},
      {"write fails", [](FakeSerialPort& p) { p.write_ok = false; }, ECF_TX_ERROR},
      {"CTS held", [](FakeSerialPort& p) { p.status.cts_hold = true; }, ECF_CTS_TIMEOUT},
      {"port cannot open", [](FakeSerialPort& p) { p.open_ok = false; }, ECF_PORT_OPEN_FAILED},
  };
  OpenSerialLink();
  ecf_LogSerial("1");
  for (const Case& c : cases) {
    for (const Export& e : kCaptures) {
      Answer("!");
      os.serial.write_ok = true;
      os.serial.open_ok = true;
      os.serial.status = PortStatus{};
      c.setup(os.serial);
      ecf_ProximoTimeout("1");
      EXPECT_EQ(e.call(), c.result) << c.what << " " << e.name;
      EXPECT_FALSE(HasFile()) << c.what << " " << e.name;
      EXPECT_TRUE(PortClosed()) << c.what << " " << e.name;
    }
  }
  os.serial.open_ok = true;
  os.serial.status = PortStatus{};
  ExpectPortReleased();
}

// A status byte of 9 or 10 that arrived is data, not a link failure.
TEST_F(CaptureTest, FirstByteOfNineOrTenIsData) {
  OpenSerialLink();
  Answer("\x09"
         "A\x03");
  EXPECT_EQ(LeECF4(), ECF_OK);
  EXPECT_EQ(File(), "\x09"
                    "A\x03");
  Answer("\x0a"
         "B");
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(File(), "\r\nB");
}

TEST_F(CaptureTest, CapturePathInAMissingFolderGives20AfterSendingTheCommand) {
  OpenSerialLink();
  for (const char* which : {"LeECF", "Velmora", "LeCMC7"}) {
    const std::string name = which;
    Answer(name == "LeCMC7" ? "\x02<1" : "!data\x03");
    os.serial.frames.clear();
    int result = name == "LeECF"     ? ecf_LeECF("4", "", "", "", "missing/cap.txt")
                 : name == "Velmora" ? ecf_Velmora("X;", "missing/cap.txt")
                                     : ecf_LeCMC7("missing/cap.txt");
    EXPECT_EQ(result, ECF_FILE_ERROR) << which;
    EXPECT_EQ(os.serial.frames.size(), 1u) << which;
    EXPECT_FALSE(os.files.Exists("missing/cap.txt"));
    ExpectPortReleased();
  }
}

// A capture whose file cannot take the data reports it instead of success.
TEST_F(CaptureTest, FailedWriteToTheCaptureFileGives20) {
  OpenSerialLink();
  os.files.append_ok = false;
  for (const Export& e : kCaptures) {
    Answer(std::string(e.name) == "LeCMC7" ? "\x02<1" : "!data\x03");
    EXPECT_EQ(e.call(), ECF_FILE_ERROR) << e.name;
    EXPECT_TRUE(PortClosed()) << e.name;
    EXPECT_EQ(os.files.open_handles(), 0) << e.name;
  }
}

// ----- A capture file that fails after the first exchange -----

// The ways a capture file fails once the command has gone out: the file cannot be made (a missing
// folder, a drive that refuses new files), or its writes fail at once (/dev/full) or halfway.
struct FileFault {
  const char* name;
  const char* path;
  bool writable;
  size_t capacity;
};
const FileFault kFileFaults[] = {
    {"missing folder", "missing/cap.txt", true, static_cast<size_t>(-1)},
    {"cannot create", kPath, false, static_cast<size_t>(-1)},
    {"full at once", kPath, true, 0},
    {"fills up halfway", kPath, true, 4},
};

int CaptureTo(const std::string& which, const char* path) {
  if (which == "LeECF") return ecf_LeECF("4", "", "", "", path);
  if (which == "Velmora") return ecf_Velmora("EmiteLeituraX;", path);
  return ecf_LeCMC7(path);
}

// The answer the printer streams after its status byte: it begins with a blank (32), which a
// command that took it for its status would return.
const std::vector<std::string> kStreamed = {" one\n", "two", "three\x03"};

// The printer streams its answer for a while after the status byte, and answers a later frame
// only after the rest of the stream, as a printer busy sending a reading does. What the driver leaves
// unread on the line is what the next command gets first.
void StreamingPrinter(FakePlatform& os, const std::string& status) {
  os.serial.respond = [&os, status, first = true](const std::string&) mutable {
    int64_t at = os.clock.now_ms;
    if (first) {
      first = false;
      for (const std::string& piece : kStreamed) os.serial.arrivals.push_back({at += 150, piece});
      return status;
    }
    std::string rest;
    for (const FakeSerialPort::Arrival& a : os.serial.arrivals) rest += a.bytes;
    os.serial.arrivals.clear();
    return rest + "!";
  };
}

TEST_F(CaptureTest, SerialCaptureWaitsOnThePortInsteadOfSpinning) {
  OpenSerialLink();
  Answer("!");
  EXPECT_EQ(Velmora(), ECF_OK);
  // Two seconds of silence cost a hundred waits of 20 ms, not millions of status queries.
  EXPECT_GT(os.serial.waits, 0);
  EXPECT_LE(os.serial.waits, 2000 / 20 + 1);
}

// The caller is stopped for three seconds in the middle of an answer that comes in 300-byte pieces
// 0.4 s apart (SIGSTOP, a suspended laptop, a debugger): when it runs again its clock is past the
// idle limit while the pieces that came meanwhile wait in the queue. They are read, the capture
// goes on to the answer's end, and the next status is the printer's, not a byte of the answer.
TEST_F(CaptureTest, CallerStoppedInTheMiddleOfAnAnswerStillTakesItWhole) {
  const std::string data = Stream(3000);
  OpenSerialLink();
  for (const char* which : {"LeECF", "Velmora", "LeCMC7"}) {
    const std::string first = which == std::string("LeCMC7") ? "\x02" : "!";
    const std::string tail = which == std::string("LeECF") ? "\x03" : "";
    os.files.files.clear();
    os.serial.respond = [this, &data, first, tail, answered = false](const std::string&) mutable {
      if (answered) return std::string("!");
      answered = true;
      int64_t at = os.clock.now_ms;
      for (size_t i = 0; i < data.size(); i += 300) {
        os.serial.arrivals.push_back({at += 400, data.substr(i, 300)});
      }
      if (!tail.empty()) os.serial.arrivals.push_back({at += 400, tail});
      return first;
    };
    os.serial.stop_at_ms = os.clock.now_ms + 1000;
    os.serial.stop_ms = 3000;
    if (which == std::string("LeECF")) ecf_ProximoTimeout("1");
    EXPECT_EQ(CaptureTo(which, kPath), ECF_OK) << which;
    EXPECT_EQ(os.serial.stop_at_ms, -1) << which;  // the stop came during the capture
    EXPECT_EQ(File().size(), Stored(first + data + tail).size()) << which;
    EXPECT_TRUE(File() == Stored(first + data + tail)) << which;
    EXPECT_TRUE(os.serial.arrivals.empty()) << which;
    EXPECT_TRUE(PortClosed()) << which;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << which;
  }
}

// ----- The library link -----

class LibraryCaptureTest : public CaptureTest {
 protected:
  // What each call of ProcessFiscalCmd answers, in order: its return value, its bytes, and how
  // long it takes on the clock. Calls past the script answer -101 after their read time-out.
  struct Poll {
    int answer;
    std::string bytes;
    int64_t takes_ms;
  };
  void Script(std::vector<Poll> polls) {
    calls_ = 0;
    Fiscal().respond = [this, polls](const std::string&) {
      FakeFiscal& f = Fiscal();
      size_t i = calls_++;
      if (i < polls.size()) {
        f.process_answer = polls[i].answer;
        os.clock.now_ms += polls[i].takes_ms;
        return polls[i].bytes;
      }
      f.process_answer = -101;
      os.clock.now_ms += f.timeouts.back() * 1000;
      return std::string();
    };
  }
  size_t calls_ = 0;
};

TEST_F(LibraryCaptureTest, ReadingPollsForWhatHasArrivedUntilTheEtx) {
  OpenLibraryLink();
  ecf_LogSerial("1");
  Script({{0, "!", 0},
          {0, "AB\n", 100},
          {-101, "", 20000},
          {5, "CD", 100},
          {0,
           "E\x03"
           "F",
           50}});
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "3", kPath), ECF_OK);
  EXPECT_EQ(File(), "!AB\r\nCDE\x03"
                    "F");
  FakeFiscal& f = Fiscal();
  ASSERT_EQ(f.requests.size(), 5u);
  EXPECT_EQ(f.requests[0], Esc("164") + "       1" + "       2" + "3");
  EXPECT_EQ(f.reply_limits[0], 1);
  EXPECT_EQ(f.timeouts[0], 180);
  EXPECT_FALSE(f.null_requests[0]);
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_TRUE(f.null_requests[i]) << i;
    EXPECT_EQ(f.reply_limits[i], 4095) << i;
    EXPECT_EQ(f.timeouts[i], 20) << i;
    EXPECT_EQ(f.flags[i], 1) << i;
  }
  const std::string t = Trace();
  EXPECT_NE(t.find("\r\nRX [10:20:30 045ms] - AB\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nRX [10:20:30 045ms] - Nada recebido em 1 segundo: ProcessFiscalCmd = "
                   "-101, bytes lidos = 0"),
            std::string::npos);
  // An answer other than 0 still delivers its bytes to the file; the trace says what it was.
  EXPECT_NE(t.find("Nada recebido em 1 segundo: ProcessFiscalCmd = 5, bytes lidos = 2"),
            std::string::npos);
  EXPECT_NE(t.find("\r\nRX [10:20:30 045ms] - E\x03"
                   "F"),
            std::string::npos);
}

TEST_F(LibraryCaptureTest, FailuresDuringTheCaptureGive9AndKeepWhatCame) {
  for (int failure : {-100, -102}) {
    OpenLibraryLink();
    Script({{0, "!", 0}, {0, "part\n", 100}, {failure, "", 0}, {0, "never", 0}});
    EXPECT_EQ(Velmora(), ECF_TX_ERROR) << failure;
    EXPECT_EQ(File(), "!part\r\n") << failure;
    EXPECT_EQ(os.files.open_handles(), 0);
    EXPECT_EQ(calls_, 3u);
    ecf_FinalizaDLL();
  }
}

TEST_F(LibraryCaptureTest, NothingReceivedOnlyLetsTheIdleTimeGrow) {
  OpenLibraryLink();
  Script({{0, "!", 0}, {0, "a", 300}});  // then -101 after each one-second read time-out
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(File(), "!a");
  EXPECT_EQ(Fiscal().timeouts.back(), 1);
  // The mark is second 0 (0.3 s); the empty polls end in second 1, which goes on, and in second
  // 2, which ends the capture.
  EXPECT_EQ(calls_, 4u);
  EXPECT_GE(os.clock.now_ms, 2000);
}

TEST_F(LibraryCaptureTest, LibraryThatAnswersAtOnceDoesNotMakeTheLoopSpin) {
  OpenLibraryLink();
  Fiscal().respond = [this, first = true](const std::string&) mutable {
    Fiscal().process_answer = first ? 0 : -101;
    ++calls_;
    std::string bytes = first ? "!" : "";
    first = false;
    return bytes;
  };
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_GT(os.clock.sleeps, 0);
  EXPECT_LE(calls_, 2000u / 20 + 2);
}

// A library that comes back early from an empty poll (-101, or 0 with nothing delivered, long
// before its read time-out), in front of a printer that streams pieces at times of the clock: a
// poll takes no time and hands over every piece that has arrived, or nothing. The first exchange
// is answered at once with "!" unless first_answers is false.
struct TimedLine {
  std::vector<std::pair<int64_t, std::string>> pieces;  // at ms from the first exchange
  std::vector<int64_t> polls_at;                        // clock time of every poll
  int64_t taken_ms = -1;  // clock time of the last poll that brought data
};
void QuickEmptyPolls(FakePlatform& os, TimedLine* line, bool first_answers = true) {
  Fiscal().respond = [&os, line, first_answers, start = int64_t{-1},
                      quick = 0](const std::string& request) mutable {
    FakeFiscal& f = Fiscal();
    f.process_answer = 0;
    if (!request.empty()) {
      start = os.clock.now_ms;
      if (!first_answers) f.process_answer = -101;
      return std::string(first_answers ? "!" : "");
    }
    line->polls_at.push_back(os.clock.now_ms);
    std::string bytes;
    while (!line->pieces.empty() && start + line->pieces.front().first <= os.clock.now_ms) {
      bytes += line->pieces.front().second;
      line->pieces.erase(line->pieces.begin());
    }
    if (bytes.empty()) f.process_answer = quick++ % 2 == 0 ? -101 : 0;
    if (!bytes.empty()) line->taken_ms = os.clock.now_ms;
    return bytes;
  };
}

// Quick empty polls between the pieces of an answer: every piece is taken, and the capture still
// ends at its idle limit, on the first clock second more than the limit past the last data, and
// within one short wait of it. A raw command's answer that comes 0.4 s after two quick empty polls
// is not lost.
TEST_F(LibraryCaptureTest, QuickEmptyPollsKeepTheIdleLimitAndEveryPiece) {
  struct Case {
    const char* what;
    std::function<int()> call;
    const char* next_timeout;  // "" leaves none pending
    std::vector<std::pair<int64_t, std::string>> pieces;
    std::string stored;
    int64_t idle_limit_s;
  } cases[] = {
      {"raw command, data after 0.4 s", Velmora, "", {{400, "late\n"}}, "!late\r\n", 1},
      {"raw command, data 0.4 s after two polls that would have waited 1 s each",
       Velmora,
       "",
       {{1400, "late"}},
       "!late",
       1},
      {"raw command, pieces under a second apart",
       Velmora,
       "",
       {{300, "a"}, {1200, "b"}, {2100, "c"}},
       "!abc",
       1},
      {"reading with a 1 s idle limit",
       LeECF4,
       "1",
       {{150, "A"}, {950, "B"}, {1900, "C"}, {2800, "D\x03"}},
       "!ABCD\x03",
       1},
      {"reading with a 3 s idle limit, pieces 2.5 s apart",
       LeECF4,
       "3",
       {{2500, "A"}, {5000, "B"}},
       "!AB",
       3},
  };
  OpenLibraryLink();
  for (const Case& c : cases) {
    os.files.files.clear();
    os.clock.now_ms = 0;
    TimedLine line{c.pieces, {}};
    QuickEmptyPolls(os, &line);
    if (c.next_timeout[0] != '\0') ecf_ProximoTimeout(c.next_timeout);
    EXPECT_EQ(c.call(), ECF_OK) << c.what;
    EXPECT_EQ(File(), c.stored) << c.what;
    if (c.stored.back() == '\x03') continue;  // ended by its byte 3
    // The mark is the clock second of the last data.
    const int64_t end_ms = (line.taken_ms / 1000 + c.idle_limit_s + 1) * 1000;
    EXPECT_GE(os.clock.now_ms, end_ms) << c.what;
    EXPECT_LE(os.clock.now_ms, end_ms + 20) << c.what;
  }
}

// A line that has hung up answers every poll at once. The pause after each such poll starts at
// 20 ms and doubles up to the rest of the read time-out (20 s for a reading), so a minute's idle
// limit costs a dozen polls and trace entries, not thousands; data starts it over at 20 ms. A
// poll that took its whole read time-out is not made to wait again.
TEST_F(LibraryCaptureTest, PausesAfterEarlyEmptyPollsGrowAndStartOverAfterData) {
  OpenLibraryLink();
  ecf_LogSerial("1");
  os.clock.now_ms = 0;
  TimedLine line{{{100, "A"}, {2000, "B"}}, {}};
  QuickEmptyPolls(os, &line);
  ecf_ProximoTimeout("60");
  EXPECT_EQ(LeECF4(), ECF_OK);
  EXPECT_EQ(File(), "!AB");
  std::vector<int64_t> gaps;
  for (size_t i = 1; i < line.polls_at.size(); ++i) {
    gaps.push_back(line.polls_at[i] - line.polls_at[i - 1]);
  }
  // 20, 40 and 80 ms to the poll that takes A at 0.14 s; the next poll at once, then doubling
  // until B at 2.68 s, and from 20 ms again up to the read time-out's 20 s; the last pause ends
  // when more than 60 s have passed since second 2, and one more poll finds nothing.
  const std::vector<int64_t> expected = {20,  40,  80,   0,    20,   40,    80,    160,
                                         320, 640, 1280, 0,    20,   40,    80,    160,
                                         320, 640, 1280, 2560, 5120, 10240, 20000, 19860};
  EXPECT_EQ(gaps, expected);
  EXPECT_EQ(os.clock.now_ms, 63000);
  const std::string t = Trace();
  size_t entries = 0;
  for (size_t at = t.find("Nada recebido"); at != std::string::npos;
       at = t.find("Nada recebido", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, line.polls_at.size() - 2);
  ecf_FinalizaDLL();

  // Polls that last their read time-out: no pause behind them.
  OpenLibraryLink();
  os.clock.sleeps = 0;
  Script({{0, "!", 0}, {0, "AB", 0}});  // then -101 after the whole time-out
  ecf_ProximoTimeout("60");
  EXPECT_EQ(LeECF4(), ECF_OK);
  EXPECT_EQ(calls_, 2u + 4u);
  EXPECT_EQ(os.clock.sleeps, 0);
}

// A first exchange that fails (-100, -102) gives 9 at once, with no poll and no file; one that
// gets no answer, with nothing coming until the idle limit, gives 10 and no file.
TEST_F(LibraryCaptureTest, FirstExchangeThatFailsOrIsNeverAnsweredMakesNoFile) {
  OpenLibraryLink();
  TimedLine silent{{}, {}};
  QuickEmptyPolls(os, &silent, false);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(Velmora(), ECF_REPLY_INCOMPLETE);
  EXPECT_FALSE(HasFile());
  EXPECT_FALSE(silent.polls_at.empty());
  EXPECT_EQ(os.files.open_handles(), 0);
  for (int failure : {-100, -102}) {
    Script({{failure, "", 0}});
    EXPECT_EQ(LeECF4(), ECF_TX_ERROR) << failure;
    EXPECT_EQ(calls_, 1u) << failure;
    EXPECT_FALSE(HasFile()) << failure;
  }
}

TEST_F(LibraryCaptureTest, DeliveryReportedOverAChunkIsTrustedForAChunk) {
  OpenLibraryLink();
  const std::string chunk = std::string(4095, 'c');
  Script({{0, "!", 0}, {0, chunk + "overflow", 0}});
  Fiscal().reported = -1;
  auto respond = Fiscal().respond;
  Fiscal().respond = [respond](const std::string& r) {
    std::string bytes = respond(r);
    Fiscal().reported = bytes.size() > 4000 ? 5000 : -1;  // more than the library may deliver
    return bytes;
  };
  EXPECT_EQ(Velmora(), ECF_OK);
  EXPECT_EQ(File(), "!" + chunk);
}

TEST_F(LibraryCaptureTest, MissingLibraryGives20AndNoFile) {
  OpenLibraryLink();
  void* library = State().library;
  State().library = nullptr;
  for (const Export& e : kCaptures) {
    EXPECT_EQ(e.call(), ECF_FILE_ERROR) << e.name;
  }
  EXPECT_FALSE(HasFile());
  State().library = library;
}

TEST_F(LibraryCaptureTest, Cmc7MakesOneExchangeOfItsOwn) {
  struct Case {
    int answer;
    std::string bytes;
    int result;
    std::string stored;  // empty: no file
  } cases[] = {
      {0, "\x02<0010<0020>\n", ECF_OK, "\x02<0010<0020>\r\n"},
      {5,
       "\x02"
       "data",
       ECF_OK,
       "\x02"
       "data"},  // any other answer counts as success
      {0, "!", ECF_OK, ""},
      {0, "\xc8", -56, ""},  // the status byte as a signed byte
      {0, "\x7f", 127, ""},
      {-100, "\x02", ECF_TX_ERROR, ""},
      {-102, "", ECF_TX_ERROR, ""},
      {-101, "", ECF_REPLY_INCOMPLETE, ""},
      {0, "", ECF_REPLY_INCOMPLETE, ""},
  };
  OpenLibraryLink();
  ecf_LogSerial("1");
  for (const Case& c : cases) {
    os.files.files.erase(kPath);
    Fiscal().requests.clear();
    Script({{c.answer, c.bytes, 0}});
    EXPECT_EQ(LeCMC7(), c.result) << c.answer << " " << c.bytes;
    EXPECT_EQ(HasFile(), !c.stored.empty()) << c.answer << " " << c.bytes;
    EXPECT_EQ(File(), c.stored);
    ASSERT_EQ(Fiscal().requests.size(), 1u);
    EXPECT_EQ(Fiscal().requests[0], Esc("53"));
    EXPECT_EQ(Fiscal().reply_limits.back(), 4095);
    EXPECT_EQ(Fiscal().timeouts.back(), 3);
    EXPECT_EQ(Fiscal().flags.back(), 1);
  }
  const std::string t = Trace();
  EXPECT_NE(t.find("\r\nTX [10:20:30 045ms] - \x1b"
                   "f53"),
            std::string::npos);
  EXPECT_NE(t.find("\r\nRX [10:20:30 045ms] - \x02<0010<0020>\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nRX [10:20:30 045ms] - Nada recebido de ProcessFiscalCmd = -101, bytes "
                   "lidos = 0"),
            std::string::npos);
  EXPECT_NE(t.find("Erro DLL [10:20:30 045ms] - 9"), std::string::npos);
}

TEST_F(LibraryCaptureTest, Cmc7TakesTheOneShotTimeoutAndReportsFileErrors) {
  OpenLibraryLink();
  ecf_ProximoTimeout("7");
  Script({{0, "\x02<1", 0}});
  EXPECT_EQ(ecf_LeCMC7("missing/cmc7.txt"), ECF_FILE_ERROR);
  EXPECT_EQ(Fiscal().timeouts.back(), 7);
  EXPECT_EQ(ThreadTimeout(), 0);
  Script({{0, std::string("\x02") + std::string(5000, 'd'), 0}});
  Fiscal().reported = 6000;
  EXPECT_EQ(LeCMC7(), ECF_OK);
  EXPECT_EQ(File(), "\x02" + std::string(4094, 'd'));
}

// ----- Both links -----

enum class Link { kSerial, kLibrary };

// The same capture rules over the serial port and through the fiscal connection library: on the
// library link the printer's stream is what it has yet to send, and the library hands its next
// piece to whichever request comes, a poll or the next command.
class EitherLink : public CaptureTest, public ::testing::WithParamInterface<Link> {
 protected:
  bool Serial() const { return GetParam() == Link::kSerial; }
  void OpenLink() {
    if (Serial()) {
      OpenSerialLink();
    } else {
      OpenLibraryLink();
    }
  }
  // The exports whose answer streams on: CMC-7 through the library is one exchange of its own.
  std::vector<const char*> StreamingCaptures() const {
    if (Serial()) return {"LeECF", "Velmora", "LeCMC7"};
    return {"LeECF", "Velmora"};
  }

  // The printer answers the capture's command with status, then streams kStreamed, and answers a
  // later command only after the rest of its stream.
  void StreamAfterStatus(const std::string& status) {
    if (Serial()) {
      StreamingPrinter(os, status);
      return;
    }
    Fiscal().respond = [this, status](const std::string& request) {
      FakeFiscal& f = Fiscal();
      f.process_answer = 0;
      const std::string code = request.substr(0, 4);
      if (line_.empty() && (code == Esc("16") || code == Esc("60"))) {
        line_.assign(kStreamed.begin(), kStreamed.end());
        return status;
      }
      if (line_.empty()) {
        if (request.empty()) f.process_answer = -101;  // nothing within the read time-out
        return std::string(request.empty() ? "" : "!");
      }
      std::string piece = line_.front();
      line_.pop_front();
      return piece;
    };
  }

  // The first exchange gets no answer in time, in the way numbered `way` (WaysUnanswered), and the
  // printer sends pieces from 1.5 s on, 0.1 s apart.
  void AnswerLate(const std::vector<std::string>& pieces, int way) {
    if (Serial()) {
      os.serial.respond = [this, pieces, first = true](const std::string&) mutable {
        if (!first) return std::string("!");
        first = false;
        int64_t at = os.clock.now_ms + 1500;
        for (const std::string& piece : pieces) os.serial.arrivals.push_back({at += 100, piece});
        return std::string();
      };
      return;
    }
    late_ = TimedLine{};
    int64_t at = 1400;
    for (const std::string& piece : pieces) late_.pieces.push_back({at += 100, piece});
    QuickEmptyPolls(os, &late_, false);
    // The first command goes unanswered; a later one gets the printer's status.
    Fiscal().respond = [respond = Fiscal().respond, way,
                        first = true](const std::string& r) mutable {
      if (!r.empty() && !first) {
        Fiscal().process_answer = 0;
        return std::string("!");
      }
      std::string bytes = respond(r);
      if (!r.empty()) {
        Fiscal().process_answer = way;
        first = false;
      }
      return bytes;
    };
  }
  // The serial port's read delivers nothing; the library answers -101 (its time-out), or 0 with
  // nothing delivered.
  std::vector<int> WaysUnanswered() const {
    if (Serial()) return {0};
    return {-101, 0};
  }

  // Nothing of the printer's answer is left unread.
  bool StreamTaken() const {
    return Serial() ? os.serial.arrivals.empty() : line_.empty() && late_.pieces.empty();
  }

  std::deque<std::string> line_;  // library: what the printer has yet to send
  TimedLine late_;                // library: the late answer
};

std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::kSerial ? "serial" : "library";
}

// Once the command has gone out, a capture whose file fails still reads the printer's answer to
// its end by the capture's own rules and throws it away; only then does it give 20. The next
// command gets its own status, not a byte of the reading. What the file holds is what fitted.
TEST_P(EitherLink, FailingCaptureFileStillReadsTheAnswerToItsEnd) {
  OpenLink();
  for (const char* which : StreamingCaptures()) {
    for (const FileFault& fault : kFileFaults) {
      const std::string label = std::string(which) + ", " + fault.name;
      const std::string status = std::string(which) == "LeCMC7" ? "\x02" : "!";
      os.files.files.clear();
      os.files.writable = fault.writable;
      os.files.capacity = fault.capacity;
      StreamAfterStatus(status);
      EXPECT_EQ(CaptureTo(which, fault.path), ECF_FILE_ERROR) << label;
      os.files.writable = true;
      os.files.capacity = static_cast<size_t>(-1);
      EXPECT_TRUE(StreamTaken()) << label;
      if (fault.capacity == 4) EXPECT_EQ(os.files.Content(kPath), status + " on") << label;
      if (!fault.writable || fault.path != kPath) EXPECT_TRUE(os.files.files.empty()) << label;
      EXPECT_TRUE(PortClosed()) << label;
      EXPECT_EQ(os.files.open_handles(), 0) << label;
      EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << label;
    }
  }
}

// The printer starts its answer only after the first exchange got none in time: the capture
// still runs its loop, takes the whole answer into the file and gives 33; the next command gets
// its own status, not a byte of the answer. A late answer whose file fails is still read off the
// line (20).
TEST_P(EitherLink, FirstExchangeWithoutAnswerStillTakesALateAnswer) {
  const std::vector<std::string> pieces = {"R1\n", "R2", "R3\x03"};
  OpenLink();
  for (int way : WaysUnanswered()) {
    for (const char* which : {"LeECF", "Velmora"}) {
      for (const char* path : {kPath, "missing/cap.txt"}) {
        const std::string label = std::string(which) + " " + path + " " + std::to_string(way);
        os.files.files.clear();
        AnswerLate(pieces, way);
        ecf_ProximoTimeout("1");
        EXPECT_EQ(CaptureTo(which, path), path == kPath ? ECF_OK : ECF_FILE_ERROR) << label;
        if (path == kPath) {
          EXPECT_EQ(File(), "R1\r\nR2R3\x03") << label;
        }
        EXPECT_TRUE(StreamTaken()) << label;
        EXPECT_TRUE(PortClosed()) << label;
        EXPECT_EQ(os.files.open_handles(), 0) << label;
        EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << label;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLinks, EitherLink, ::testing::Values(Link::kSerial, Link::kLibrary),
                         LinkName);

}  // namespace
}  // namespace tamrisk::testing
