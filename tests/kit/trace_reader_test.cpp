// The trace reader on trace bytes as the driver stores them (line feeds as CR LF, frames raw).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal_status.h"
#include "trace_reader.h"

namespace tamrisk_trace {
namespace {

std::vector<std::string> Lines(const std::string& stored, bool raw = false) {
  TraceParser parser;
  parser.Feed(stored);
  std::vector<std::string> lines;
  for (const Event& event : parser.Flush()) lines.push_back(FormatEvent(event, raw));
  return lines;
}

const std::string kHeader = "Inicio LOG: Mon Dec 02 09:15:02 2002\r\n\r\n\r\n";

TEST(TraceReaderTest, EachEventBecomesOneDecodedLine) {
  struct Case {
    const char* what;
    std::string stored;
    std::string line;
  } cases[] = {
      {"new file", kHeader, "             LOG   Inicio LOG: Mon Dec 02 09:15:02 2002"},
      {"frame", "\r\nTX [09:15:02 041ms] - \x1b" "f1001DINHEIRO       20,00",
       "09:15:02.041 TX    ecf_Pagamento \"10\" (26 bytes): \"01\" \"DINHEIRO\" \"20,00\""},
      {"line feed inside a frame, Windows-1252 letters",
       "\r\nTX [09:15:02 041ms] - \x1b" "f09CAF\xc9\r\n\x80\x81 ",
       "09:15:02.041 TX    ecf_FechaCupom \"09\" (12 bytes): \"CAF\xc3\x89<0A>\xe2\x82\xac<81>\""},
      {"accepted", "\r\nRX [09:15:02 052ms] - !", "09:15:02.052 RX    status 33 '!': accepted"},
      {"other status", "\r\nRX [09:15:02 052ms] - @", "09:15:02.052 RX    status 64 '@'"},
      {"control status", "\r\nRX [09:15:02 052ms] - \x02",
       "09:15:02.052 RX    status 2 '<02>'"},
      {"register data", "\r\nRX [09:15:02 052ms] - 01=0001",
       "09:15:02.052 RX    (7 bytes): 01=0001"},
      {"nothing came",
       "\r\nRX [09:15:03 000ms] - Nada recebido em 1 segundo: ProcessFiscalCmd = 0, bytes lidos = 0",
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
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(c.stored);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.line) << c.what;
  }
}

TEST(TraceReaderTest, RefusalsOfTheSimulatorsFiscalModeAreNamed) {
  std::vector<std::string> lines = Lines("\r\nRX [09:15:02 052ms] - F");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("09:15:02.052 RX    status 70 'F': ") +
                          ecfsim::FiscalStatusMeaning(ecfsim::kTaxRateNotLoaded));
}

TEST(TraceReaderTest, SplitsAFileIntoItsEventsWhateverThePiecesItArrivesIn) {
  const std::string stored = kHeader +
                             "\r\necf_InicializaDLL [09:15:01 999ms] - Dispositivo COM5"
                             "\r\nTX [09:15:02 041ms] - \x1b" "f09OBRIGADO\r\nRX  "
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
  std::vector<std::string> pieces;
  for (char c : stored) {
    parser.Feed(std::string(1, c));
    for (const Event& event : parser.Take()) pieces.push_back(FormatEvent(event, false));
  }
  EXPECT_EQ(pieces.size(), 5u);
  for (const Event& event : parser.Flush()) pieces.push_back(FormatEvent(event, false));
  EXPECT_EQ(pieces, whole);
}

TEST(TraceReaderTest, RawKeepsTheStoredBytes) {
  std::vector<std::string> lines =
      Lines("\r\nTX [09:15:02 041ms] - \x1b" "f09CAF\xc9\r\n", true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "09:15:02.041 TX    \x1b" "f09CAF\xc9\r\n");
}

TEST(TraceReaderTest, StoredLineBreaksBecomeTheLineFeedsThatWereWritten) {
  struct {
    std::string stored, bytes;
  } cases[] = {
      {"a\r\nb", "a\nb"}, {"a\rb", "a\rb"}, {"a\r\r\nb", "a\r\nb"}, {"\r", "\r"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(StoredToBytes(c.stored), c.bytes) << c.stored;
}

}  // namespace
}  // namespace tamrisk_trace
