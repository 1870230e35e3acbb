// The weekday trace file: header, replacement of a stale file, line ends, lost events.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/trace_log.h"
#include "core/transact.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

class TraceLogTest : public ::testing::Test {
 protected:
  FakePlatform os;
  void Event(const char* text) {
    FileHandle f = OpenTraceLog();
    TraceWrite(f, text, 0);
    TraceClose(f);
  }
};

TEST_F(TraceLogTest, NewFileStartsWithHeaderAndDateText) {
  os.SetDate(2002, 12, 2, 1, 9, 15, 2);
  Event("\nevent");
  EXPECT_EQ(os.files.Read("Mon.log"), "Inicio LOG: Mon Dec 02 09:15:02 2002\r\n\r\n\r\n\r\nevent");
}

TEST_F(TraceLogTest, FileIsNamedAfterTheWeekday) {
  const char* names[] = {"Sun.log", "Mon.log", "Tue.log", "Wed.log",
                         "Thu.log", "Fri.log", "Sat.log"};
  for (int wday = 0; wday < 7; ++wday) {
    os.SetDate(2026, 12, 13 + wday, wday);
    Event("x");
    EXPECT_NE(os.files.Read(names[wday]), "") << names[wday];
  }
}

TEST_F(TraceLogTest, FileOfAnotherDayOfTheMonthIsReplaced) {
  os.files.files["state/Mon.log"] = {"old week", 7};
  Event("\nnew");
  std::string t = os.files.Read("Mon.log");
  EXPECT_EQ(t.find("old week"), std::string::npos);
  EXPECT_EQ(t.rfind("Inicio LOG: ", 0), 0u);
}

TEST_F(TraceLogTest, FileOfTheSameDayOfTheMonthIsAppendedEvenWeeksApart) {
  // 1 February and 1 March of a common year fall on the same weekday: only the day is compared.
  os.files.files["state/Sun.log"] = {"february", 1};
  os.SetDate(2026, 3, 1, 0);
  Event("\nmarch");
  EXPECT_EQ(os.files.Read("Sun.log"), "february\r\nmarch");
}

TEST_F(TraceLogTest, StaleFileThatCannotBeDeletedIsAppendedTo) {
  os.files.files["state/Mon.log"] = {"old", 7};
  os.files.delete_ok = false;
  Event("\nnew");
  std::string t = os.files.Read("Mon.log");
  EXPECT_EQ(t.rfind("old", 0), 0u);
  EXPECT_NE(t.find("Inicio LOG: "), std::string::npos);
}

TEST_F(TraceLogTest, RawBytesKeepZerosAndTurnLfIntoCrLf) {
  FileHandle f = OpenTraceLog();
  const char raw[] = {'\x1b', 'f', '\n', 0, '\r', '\x1a', '\n'};
  TraceWrite(f, raw, sizeof(raw));
  TraceClose(f);
  std::string t = os.files.Read("Mon.log");
  std::string expected("\x1b"
                       "f\r\n\0\r\x1a\r\n",
                       9);
  EXPECT_EQ(t.substr(t.size() - expected.size()), expected);
}

TEST_F(TraceLogTest, LengthZeroWritesUpToTheFirstZero) {
  FileHandle f = OpenTraceLog();
  TraceWrite(f, "ab\0cd", 0);
  TraceClose(f);
  std::string t = os.files.Read("Mon.log");
  EXPECT_EQ(t.substr(t.size() - 2), "ab");
}

TEST_F(TraceLogTest, UnwritableStateLosesEventsSilently) {
  os.files.writable = false;
  os.StoreSwitch("1");
  Fiscal().present = true;
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_TRUE(os.files.files.empty());
  TraceWrite(-1, "x", 1);  // a failed handle does nothing
  TraceClose(0);
}

// With tracing off only the registry events of open and close reach the file.
TEST_F(TraceLogTest, TracingOffWritesOnlyTheRegistryEvents) {
  Fiscal().present = true;
  os.StoreSwitch("0");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  const int appends = os.files.appends;
  ecf_EstadoImpressora();
  Fiscal().process_answer = -100;
  ecf_EstadoImpressora();
  EXPECT_EQ(os.files.appends, appends);
  ecf_FinalizaDLL();
  EXPECT_EQ(os.files.Read("Mon.log"), "Inicio LOG: Mon Dec 14 10:20:30 2026\r\n\r\n\r\n"
                                      "\r\nLeitura Entrada Registry: [Gerar Log=0]"
                                      "\r\nAtualizada Entrada Registry: [Gerar Log=0]");
}

TEST_F(TraceLogTest, StampHasTimeOfDayAndMilliseconds) {
  os.SetDate(2026, 12, 14, 1, 7, 8, 9);
  os.clock.millis = 5;
  char label[80];
  FormatStamp(label, sizeof(label), "\nTX [%.8s %03dms] - ");
  EXPECT_STREQ(label, "\nTX [07:08:09 005ms] - ");
}

// Processes that share the weekday file append to it at the same time: an event written in pieces
// could get another process's event between its label and its bytes.
TEST_F(TraceLogTest, EveryEventReachesTheFileInOneWrite) {
  Event("\nfirst");  // the file and its header exist from here on
  os.StoreSwitch("1");
  Fiscal().present = true;
  std::string largest(4104, '\n');
  struct Case {
    const char* name;
    std::function<void()> event;
    const char* starts;
    int events;  // each one write
  };
  const Case cases[] = {
      // The stored switch read, the library's answer, the open.
      {"open", [] { ecf_InicializaDLL("COM5"); }, "\r\nLeitura Entrada Registry: [Gerar Log=1]", 3},
      {"status", [] { ecf_EstadoImpressora(); }, "\r\nTX [", 2},
      {"error", [] { MapChannelError(9); }, "\r\nErro DLL [", 1},
      // The close, then the stored switch written.
      {"close", [] { ecf_FinalizaDLL(); }, "\r\necf_FinalizaDLL [", 2},
      {"largest frame", [&] { TraceStamped("\nTX [%.8s %03dms] - ", largest.data(), 4104); },
       "\r\nTX [", 1},
  };
  for (const Case& c : cases) {
    int before = os.files.appends;
    size_t size = os.files.Read("Mon.log").size();
    c.event();
    std::string added = os.files.Read("Mon.log").substr(size);
    EXPECT_EQ(added.rfind(c.starts, 0), 0u) << c.name << ": " << added.substr(0, 40);
    EXPECT_EQ(os.files.appends - before, c.events) << c.name;
  }
  std::string t = os.files.Read("Mon.log");
  std::string tail;
  for (int i = 0; i < 4104; ++i) tail += "\r\n";
  EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
}

TEST_F(TraceLogTest, EventLargerThanItsRoomIsWrittenWholeInParts) {
  Event("\nfirst");
  ecf_LogSerial("1");
  std::string data(20000, '\n');
  for (size_t i = 0; i < data.size(); i += 3) data[i] = 'a';
  TraceStamped("\nRX [%.8s %03dms] - ", data.data(), static_cast<int>(data.size()));
  std::string stored;
  for (char c : data) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string t = os.files.Read("Mon.log");
  stored = "\r\nRX [10:20:30 045ms] - " + stored;
  ASSERT_GE(t.size(), stored.size());
  EXPECT_TRUE(t.substr(t.size() - stored.size()) == stored);
}

}  // namespace
}  // namespace tamrisk::testing
