// The trace reader on trace bytes as the driver stores them (line feeds as CR LF, frames raw).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "fiscal_status.h"
#include "trace_reader.h"

namespace tamrisk_trace {
namespace {

// Feeds all the stored bytes at once, then Flush returns every event, including the last one,
// which Take would still hold back. raw is passed straight to FormatEvent.
std::vector<std::string> Lines(const std::string& stored, bool raw = false) {
  TraceParser parser;
  parser.Feed(stored);
  std::vector<std::string> lines;
  for (const Event& event : parser.Flush()) lines.push_back(FormatEvent(event, raw));
  return lines;
}

// The start-of-log line followed by stored line breaks; it decodes to one LOG event without them.
// The date inside it is never compared with any clock.
const std::string kHeader = "Inicio LOG: Mon Dec 02 09:15:02 2002\r\n\r\n\r\n";

TEST(TraceReaderTest, EachEventBecomesOneDecodedLine) {
  // what labels a failure, stored is the bytes as the file holds them, and line is the single
  // expected decoded line. For the payment frame the byte count is 26: ESC, 'f', "10", "01",
  // "DINHEIRO", seven spaces and "20,00".
  struct Case {
    const char* what;
    std::string stored;
    std::string line;
  } cases[] = {
      {"new file", kHeader, "             LOG   Inicio LOG: Mon Dec 02 09:15:02 2002"},
      {"frame",
       "\r\nTX [09:15:02 041ms] - \x1b"
       "f1001DINHEIRO       20,00",
       "09:15:02.041 TX    ecf_Pagamento \"10\" (26 bytes): \"01\" \"DINHEIRO\" \"20,00\""},
      {"line feed inside a frame, Windows-1252 letters",
       "\r\nTX [09:15:02 041ms] - \x1b"
       "f09CAF\xc9\r\n\x80\x81 ",
       "09:15:02.041 TX    ecf_FechaCupom \"09\" (12 bytes): \"CAF\xc3\x89<0A>\xe2\x82\xac<81>\""},
      {"accepted", "\r\nRX [09:15:02 052ms] - !", "09:15:02.052 RX    status 33 '!': accepted"},
      {"other status", "\r\nRX [09:15:02 052ms] - @", "09:15:02.052 RX    status 64 '@'"},
      {"control status", "\r\nRX [09:15:02 052ms] - \x02", "09:15:02.052 RX    status 2 '<02>'"},
      {"register data", "\r\nRX [09:15:02 052ms] - 01=0001",
       "09:15:02.052 RX    (7 bytes): 01=0001"},
      {"nothing came",
       "\r\nRX [09:15:03 000ms] - Nada recebido em 1 segundo: ProcessFiscalCmd = 0, bytes lidos = "
       "0",
       "09:15:03.000 RX    Nada recebido em 1 segundo: ProcessFiscalCmd = 0, bytes lidos = 0"},
      {"driver error", "\r\nErro DLL [09:15:17 052ms] - 10",
       "09:15:17.052 ERR   Erro DLL 10 ECF_REPLY_INCOMPLETE"},
      {"open", "\r\necf_InicializaDLL [09:15:01 999ms] - Dispositivo COM5",
       "09:15:01.999 OPEN  ecf_InicializaDLL Dispositivo COM5"},
      {"library", "\r\nFiscalConnection: Retorno = 1",
       "             LIB   FiscalConnection: Retorno = 1"},
      {"registry", "\r\nLeitura Entrada Registry: [Gerar Log=1]",
       "             REG   Leitura Entrada Registry: [Gerar Log=1]"},
      {"registry error with the system's text",
       "\r\nErro de Acesso ao Registry [5]: RegOpenKeyEx\r\nAccess is denied.\r\n",
       "             REG   Erro de Acesso ao Registry [5]: RegOpenKeyEx<0A>Access is denied."},
      {"a stamp that is not the driver's", "\r\nTX [garbled] - x",
       "             TEXT  TX [garbled] - x"},
      {"not a trace", "hello", "             TEXT  hello"},
  };
  // Every case must yield exactly one event; ASSERT stops at the first case that yields more or
  // fewer.
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(c.stored);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.line) << c.what;
  }
}

// The text after the status byte comes from the simulator's own table of fiscal status meanings,
// so the reader and the simulator name a refusal the same way.
TEST(TraceReaderTest, RefusalsOfTheSimulatorsFiscalModeAreNamed) {
  std::vector<std::string> lines = Lines("\r\nRX [09:15:02 052ms] - F");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("09:15:02.052 RX    status 70 'F': ") +
                          ecfsim::FiscalStatusMeaning(ecfsim::kTaxRateNotLoaded));
}

// The frame has no stamp after its stored CR LF, so "RX  " stays inside it. That gives 17 bytes
// (ESC, 'f', "09", "OBRIGADO", LF, "RX  ") and the layout-length warning.
TEST(TraceReaderTest, SplitsAFileIntoItsEventsWhateverThePiecesItArrivesIn) {
  const std::string stored = kHeader + "\r\necf_InicializaDLL [09:15:01 999ms] - Dispositivo COM5"
                                       "\r\nTX [09:15:02 041ms] - \x1b"
                                       "f09OBRIGADO\r\nRX  "
                                       "\r\nRX [09:15:02 052ms] - !"
                                       "\r\necf_FinalizaDLL [09:15:03 000ms] - Dispositivo COM5"
                                       "\r\nFechaPorta = 0";
  std::vector<std::string> whole = Lines(stored);
  ASSERT_EQ(whole.size(), 6u);
  EXPECT_EQ(whole[2],
            "09:15:02.041 TX    ecf_FechaCupom \"09\" (17 bytes): length differs from the layout: "
            "OBRIGADO<0A>RX  ");
  EXPECT_EQ(whole[5], "             LIB   FechaPorta = 0");

  // Byte by byte, as a followed file may grow: the same events, each once the next one begins.
  TraceParser parser;
  // Take only hands out an event once the start of the next one has arrived. Fed a byte at a time,
  // five events come out, and Flush yields the sixth, the FechaPorta line.
  std::vector<std::string> pieces;
  for (char c : stored) {
    parser.Feed(std::string(1, c));
    for (const Event& event : parser.Take()) pieces.push_back(FormatEvent(event, false));
  }
  EXPECT_EQ(pieces.size(), 5u);
  for (const Event& event : parser.Flush()) pieces.push_back(FormatEvent(event, false));
  // Byte-by-byte feeding must produce exactly the same decoded lines as one whole feed.
  EXPECT_EQ(pieces, whole);
}

// In raw mode the frame keeps its ESC and its stored CR LF unchanged after the time and kind
// columns.
TEST(TraceReaderTest, RawKeepsTheStoredBytes) {
  std::vector<std::string> lines = Lines("\r\nTX [09:15:02 041ms] - \x1b"
                                         "f09CAF\xc9\r\n",
                                         true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "09:15:02.041 TX    \x1b"
                      "f09CAF\xc9\r\n");
}

// Only CR LF pairs become LF. A lone CR stays, and in "\r\r\n" only the last CR pairs with the LF.
TEST(TraceReaderTest, StoredLineBreaksBecomeTheLineFeedsThatWereWritten) {
  struct {
    std::string stored, bytes;
  } cases[] = {
      {"a\r\nb", "a\nb"}, {"a\rb", "a\rb"}, {"a\r\r\nb", "a\r\nb"}, {"\r", "\r"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(StoredToBytes(c.stored), c.bytes) << c.stored;
}

// Raw mode keeps each event's own words, so a registry read ("Leitura") stays distinct from a
// write ("Atualizada"). A status reply shows its byte, '!', instead of its meaning.
TEST(TraceReaderTest, RawKeepsEachEventsTextSoAReadIsToldFromAWrite) {
  struct {
    std::string stored, line;
  } cases[] = {
      {"\r\nLeitura Entrada Registry: Gerar Log = 1",
       "             REG   Leitura Entrada Registry: Gerar Log = 1"},
      {"\r\nAtualizada Entrada Registry: Gerar Log = 1",
       "             REG   Atualizada Entrada Registry: Gerar Log = 1"},
      {"\r\nCriada Chave Registry: Corvantis",
       "             REG   Criada Chave Registry: Corvantis"},
      {"\r\nFiscalConnection: Retorno = 2", "             LIB   FiscalConnection: Retorno = 2"},
      {"\r\nFechaPorta = 0", "             LIB   FechaPorta = 0"},
      {"\r\nRX [09:15:02 052ms] - !", "09:15:02.052 RX    !"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = Lines(c.stored, true);
    ASSERT_EQ(lines.size(), 1u) << c.stored;
    EXPECT_EQ(lines[0], c.line);
  }
}

// A scratch directory standing for the driver's state directory.
class TraceFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/trace-follow.XXXXXX";
    // mkdtemp replaces the XXXXXX in place inside the string's buffer and creates the directory.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Only the names the tests use are removed; any other file left behind makes the directory's
    // removal fail silently.
    for (const char* day : {"Mon.log", "Tue.log", "fixed.log"}) {
      std::remove((dir_ + "/" + day).c_str());
    }
    std::remove(dir_.c_str());
  }
  void Append(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::app) << bytes;
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Local time on 14 December 2026, a Monday, or on the Tuesday after it.
  static std::time_t At(int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    // tm_mon counts from zero, so 11 is December. tm_isdst -1 lets mktime decide daylight saving,
    // so the hours given are local wall-clock time.
    local.tm_mon = 11;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
  }
  // The follower is given the time explicitly, so the test, not the system clock, decides which
  // day's file is today's.
  static void Poll(TraceFollower* follower, std::time_t now, std::vector<std::string>* lines) {
    for (const Event& event : follower->Poll(now)) lines->push_back(FormatEvent(event, false));
  }
  std::string dir_;
};

TEST_F(TraceFollowerTest, TodaysFileGivesWayToTheNewDaysFileAfterMidnight) {
  ASSERT_EQ(WeekdayFileName(At(14, 12, 0, 0)), "Mon.log");
  // An empty path with a directory makes the follower pick the weekday file for the time each Poll
  // is given.
  TraceFollower follower("", dir_);
  std::vector<std::string> lines;
  Append("Mon.log", kHeader + "\r\nRX [23:59:58 001ms] - !");
  Poll(&follower, At(14, 23, 59, 58), &lines);
  EXPECT_EQ(follower.path(), dir_ + "/Mon.log");

  Write("Tue.log", "\r\nRX [00:00:01 002ms] - @");
  // On the 15th the follower moves to Tue.log and reads it from its first byte. The still-pending
  // '!' from Mon.log appears in the expected lines.
  Poll(&follower, At(15, 0, 0, 1), &lines);
  EXPECT_EQ(follower.path(), dir_ + "/Tue.log");
  // What Monday's file gains after midnight is no longer today's trace.
  Append("Mon.log", "\r\nRX [00:00:02 003ms] - #");
  Poll(&follower, At(15, 0, 0, 2), &lines);
  // A second poll at the same instant, with no new bytes, is needed before Tue.log's last event
  // '@' appears in the expected lines.
  Poll(&follower, At(15, 0, 0, 2), &lines);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"             LOG   Inicio LOG: Mon Dec 02 09:15:02 2002",
                                      "23:59:58.001 RX    status 33 '!': accepted",
                                      "00:00:01.002 RX    status 64 '@'"}));
}

TEST_F(TraceFollowerTest, AGivenFileIsFollowedAndReadAnewWhenReplaced) {
  const std::string path = dir_ + "/fixed.log";
  // A given path with no directory ties the follower to one file whatever the date.
  TraceFollower follower(path, "");
  std::vector<std::string> lines;
  Write("fixed.log", "\r\nRX [10:00:00 000ms] - !\r\nRX [10:00:01 000ms] - !");
  Poll(&follower, At(14, 10, 0, 1), &lines);
  Poll(&follower, At(15, 10, 0, 2), &lines);  // another day changes nothing for a given file
  Poll(&follower, At(15, 10, 0, 2), &lines);
  // Write truncates the file, so it is shorter than what was read. The expected lines show the new
  // event read from the start and the two earlier '!' not repeated.
  Write("fixed.log", "\r\nRX [10:00:03 000ms] - @");
  Poll(&follower, At(15, 10, 0, 3), &lines);
  Poll(&follower, At(15, 10, 0, 3), &lines);
  Poll(&follower, At(15, 10, 0, 3), &lines);
  EXPECT_EQ(follower.path(), path);
  EXPECT_EQ(lines, (std::vector<std::string>{"10:00:00.000 RX    status 33 '!': accepted",
                                             "10:00:01.000 RX    status 33 '!': accepted",
                                             "10:00:03.000 RX    status 64 '@'"}));
}

}  // namespace
}  // namespace tamrisk_trace
