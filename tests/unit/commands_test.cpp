// The fixed-frame command exports: the exact bytes each one sends, the arguments of its exchange,
// its result, the register read's copy, and the status polling after a report.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/frame.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

// The byte every table case finds in the CommandFrame before it runs: any byte of the frame that
// the command does not write itself goes out as this one.
constexpr char kStale = '~';

// Builds a frame from the escape byte, the letter 'f' and the rest (command code, then fields).
// The literal is split because a hex escape takes every hex digit after it, so "\x1bf" would be
// one escape and not ESC followed by 'f'.
std::string Esc(const std::string& rest) {
  return "\x1b"
         "f" +
         rest;
}
// Padding helpers for expected frames: Sp for the blank fill of text fields, Zeros for zero bytes
// such as the terminator sent in place of an empty one-byte field, and Stale for bytes a command
// leaves as FillFrame set them.
std::string Sp(size_t n) { return std::string(n, ' '); }
std::string Zeros(size_t n) { return std::string(n, '\0'); }
std::string Stale(size_t n) { return std::string(n, kStale); }

// A document text that does not repeat within a frame: digits, with a letter every ten places.
std::string Doc(size_t n) {
  // Each Doc(n) is a prefix of every longer Doc, so a field cut to its width can be written as Doc
  // of that width. For example, Doc(12) is "A123456789B1", with the letter at i = 10 being 'A' +
  // 1.
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += i % 10 == 0 ? static_cast<char>('A' + (i / 10) % 26) : static_cast<char>('0' + i % 10);
  }
  return s;
}

// One table row: the export to run, the exact bytes the fake must record, and the reply limit,
// timeout in seconds and flow-control flag it must record for that single exchange.
struct FrameCase {
  const char* what;
  std::function<int()> call;
  std::string frame;  // every byte sent
  // Reply limit the export passes for its exchange: 1 for a status byte, 30 for the register read.
  int reply_len;
  int timeout_s;
  // 1 when the exchange asks for CTS flow control, 0 for the status and sensor commands.
  int cts_flow;
  bool register_read = false;  // code "04": 33 whatever the reply's first byte
};

// The expected frames spell out the field rules: text is left-aligned and blank-padded, amounts
// are right-aligned, codes are zero- or blank-padded as each case shows, and every field is cut to
// its width. AvancaLinhas shows the number parsing: "5" gives "05", "123" is cut to "12", "abc"
// reads as 0, " 7x" skips the blank and stops at the 'x', and "-5" gets a zero after its sign
// before the cut, so it sends "-0".
std::vector<FrameCase> FrameCases() {
  return {
      // Status, drawer, sensor, line feed.
      {"EstadoImpressora", [] { return ecf_EstadoImpressora(); }, Esc("00"), 1, 2, 0},
      {"AbreGaveta", [] { return ecf_AbreGaveta(); }, Esc("01"), 1, 5, 1},
      {"LeSensor", [] { return ecf_LeSensor("XYZ"); }, Esc("02X"), 1, 5, 0},
      {"LeSensor empty", [] { return ecf_LeSensor(""); }, Esc("02") + Zeros(1), 1, 5, 0},
      {"AvancaLinhas 5", [] { return ecf_AvancaLinhas("5"); }, Esc("0305"), 1, 5, 1},
      {"AvancaLinhas 123", [] { return ecf_AvancaLinhas("123"); }, Esc("0312"), 1, 5, 1},
      {"AvancaLinhas -5", [] { return ecf_AvancaLinhas("-5"); }, Esc("03-0"), 1, 5, 1},
      {"AvancaLinhas not a number", [] { return ecf_AvancaLinhas("abc"); }, Esc("0300"), 1, 5, 1},
      {"AvancaLinhas blanks and tail", [] { return ecf_AvancaLinhas(" 7x"); }, Esc("0307"), 1, 5,
       1},
      // Register read.
      {"LeRegistrador short",
       [] {
         // Room for the 30 reply bytes and the terminator that the register read appends.
         char out[31];
         return ecf_LeRegistrador("7", out);
       },
       Esc("04  7"), 30, 5, 1, true},
      {"LeRegistrador long",
       [] {
         // "12345" is cut to the three-byte field as "123", while the short case right-aligns "7"
         // with two blanks.
         char out[31];
         return ecf_LeRegistrador("12345", out);
       },
       Esc("04123"), 30, 5, 1, true},
      // Sale.
      {"VendaItem", [] { return ecf_VendaItem("123", "Cafe", "1", "2", "F", "UN", "1"); },
       Esc("05") + "123" + Sp(10) + "Cafe" + Sp(58) + Sp(6) + "1" + Sp(8) + "2" + " F" + "UN" + "1",
       1, 15, 1},
      {"VendaItem over-long and empty",
       [d = Doc(70)] {
         // Every field here overflows or is empty. The code is cut to 13 bytes, the description to
         // 62, the quantity to 7, the price to 9 and the tax code to 2. The empty unit becomes two
         // blanks, and the empty last one-byte field sends its terminator, a zero byte. The widths
         // add up to the 100-byte VendaItem frame checked below: 4 + 13 + 62 + 7 + 9 + 2 + 2 + 1.
         return ecf_VendaItem("7891234567890123", d.c_str(), "1234,5678", "12345,6789", "T12", "",
                              "");
       },
       Esc("05") + "7891234567890" + Doc(62) + "1234,56" + "12345,678" + "T1" + Sp(2) + Zeros(1), 1,
       15, 1},
      {"CancelaVenda", [] { return ecf_CancelaVenda("ABCDEFGHIJ"); }, Esc("06ABCDEFGH"), 1, 15, 1},
      {"CancelaCupom", [] { return ecf_CancelaCupom(""); }, Esc("07") + Sp(8), 1, 15, 1},
      {"FechaCupom", [] { return ecf_FechaCupom("X"); }, Esc("09X") + Sp(7), 1, 15, 1},
      {"Pagamento", [] { return ecf_Pagamento("3", "Dinheiro", "10,00"); },
       Esc("1003Dinheiro       10,00"), 1, 15, 1},
      {"Pagamento over-long", [] { return ecf_Pagamento("123", "ABCDEFGHIJKL", "12345678901"); },
       Esc("1012ABCDEFGHIJ1234567890"), 1, 15, 1},
      {"Pagamento not a number", [] { return ecf_Pagamento("x9", "", ""); }, Esc("1000") + Sp(20),
       1, 15, 1},
      {"ImprimeCabecalho", [] { return ecf_ImprimeCabecalho(); }, Esc("11"), 1, 15, 1},
      {"CargaCliche",
       [d = Doc(45)] { return ecf_CargaCliche("1", "Linha 1", d.c_str(), "", "ab", "abcd"); },
       Esc("131") + "Linha 1" + Sp(33) + Doc(40) + Sp(40) + " ab" + "abc", 1, 15, 1},
      {"IdComprador",
       [] { return ecf_IdComprador("Nome", "2", "123.456.789-00", "Rua", "Cidade"); },
       Esc("14") + "Nome" + Sp(36) + "2" + Sp(4) + "123.456.789-00" + "Rua" + Sp(37) + "Cidade" +
           Sp(34),
       1, 15, 1},
      {"CargaAliquota", [] { return ecf_CargaAliquota("1", "1800"); }, Esc("15011800"), 1, 15, 1},
      {"CargaAliquota short rate", [] { return ecf_CargaAliquota("7", "5"); }, Esc("1507   5"), 1,
       15, 1},
      {"CancelaItem 7", [] { return ecf_CancelaItem("7"); }, Esc("17  7"), 1, 15, 1},
      {"CancelaItem 1234", [] { return ecf_CancelaItem("1234"); }, Esc("17123"), 1, 15, 1},
      {"AcrescimoSubtotal", [] { return ecf_AcrescimoSubtotal("Acresc", "1,00"); },
       Esc("180Acresc          1,00"), 1, 15, 1},
      {"DescontoSubtotal", [] { return ecf_DescontoSubtotal("9Desconto de", "12345678901"); },
       Esc("1909Desconto 1234567890"), 1, 15, 1},
      {"DescontoItem", [] { return ecf_DescontoItem("$", "Desconto", "0,50"); },
       Esc("20$Desconto       0,50"), 1, 15, 1},
      // Clock: mode '0' sends date and time, '1' and '2' zeros, any other mode leaves the bytes.
      {"ProgramaRelogio 0", [] { return ecf_ProgramaRelogio("0", "14/12/2026", "10203040"); },
       Esc("22014/12/20102030"), 1, 5, 1},
      {"ProgramaRelogio 0 short", [] { return ecf_ProgramaRelogio("0", "141226", "1020"); },
       Esc("220  141226  1020"), 1, 5, 1},
      {"ProgramaRelogio 1", [] { return ecf_ProgramaRelogio("1", "14122026", "102030"); },
       Esc("22100000000000000"), 1, 5, 1},
      {"ProgramaRelogio 2", [] { return ecf_ProgramaRelogio("2", "", ""); },
       Esc("22200000000000000"), 1, 5, 1},
      {"ProgramaRelogio other", [] { return ecf_ProgramaRelogio("9", "14122026", "102030"); },
       Esc("229") + Stale(14), 1, 5, 1},
      {"FormaPagamento", [] { return ecf_FormaPagamento("4", "Cartao de Credito"); },
       Esc("2304Cartao de "), 1, 5, 1},
      {"DefineAliquota", [] { return ecf_DefineAliquota("12", "0700", "T"); }, Esc("25120700T"), 1,
       15, 1},
      {"EspacamentoLinhas", [] { return ecf_EspacamentoLinhas("8"); }, Esc("268"), 1, 15, 1},
      {"CupomStub 42", [] { return ecf_CupomStub(42); }, Esc("3000000042"), 1, 15, 1},
      {"CupomStub -42", [] { return ecf_CupomStub(-42); }, Esc("30-0000004"), 1, 15, 1},
      {"CupomStub 9 digits", [] { return ecf_CupomStub(123456789); }, Esc("3012345678"), 1, 15, 1},
      // Reports, documents and device commands.
      {"Relatorio_XZ 0", [] { return ecf_Relatorio_XZ("0"); }, Esc("080"), 1, 180, 1},
      {"Propaganda", [] { return ecf_Propaganda("Promo"); }, Esc("12Promo") + Sp(155), 1, 15, 1},
      {"CargaNaoVinculado", [] { return ecf_CargaNaoVinculado("3", "Sangria", "1"); },
       Esc("2403Sangria") + Sp(8) + "1", 1, 5, 1},
      {"VinculadoTEF",
       [d = Doc(900)] { return ecf_VinculadoTEF("1", "1234", "50,00", d.c_str(), "123", "-5"); },
       Esc("2701") + Sp(12) + "1234" + "    50,00" + Doc(800) + "12" + "-0", 1, 60, 1},
      {"Autentica", [] { return ecf_Autentica("Autenticado no caixa 1"); },
       Esc("29Autenticado no caixa"), 1, 60, 1},
      {"NovoEstabelecimento",
       [] { return ecf_NovoEstabelecimento("12.345.678/0001-90", "IE 123", "IM 456"); },
       Esc("3512.345.678/0001-90IE 123") + Sp(9) + "IM 456" + Sp(9), 1, 15, 1},
      {"VinculadoCartao",
       [] {
         // The card number is cut to 16 digits, "AB" is right-aligned in 4 bytes, and the text is
         // blank-filled to 800. "abc" reads as 0 and goes out as "00", and "2" as "02": 6 + 16 + 4
         // + 9 + 800 + 2 + 2 = 839 bytes.
         return ecf_VinculadoCartao("7", "4111111111111111999", "AB", "99,90", "Comprovante", "abc",
                                    "2");
       },
       Esc("3607") + "4111111111111111" + "  AB" + "    99,90" + "Comprovante" + Sp(789) + "00" +
           "02",
       1, 60, 1},
      {"Mecanismo", [] { return ecf_Mecanismo("2"); }, Esc("392"), 1, 15, 1},
      {"EmiteNaoVinculado", [] { return ecf_EmiteNaoVinculado("5", "Sangria", "100,00"); },
       Esc("4205Sangria") + Sp(13) + "   100,00", 1, 15, 1},
      {"VinculadoNSeq 42", [] { return ecf_VinculadoNSeq("42", "1", "Texto"); },
       Esc("4400004201Texto") + Sp(15), 1, 15, 1},
      {"VinculadoNSeq 7 digits", [] { return ecf_VinculadoNSeq("1234567", "1", ""); },
       Esc("4412345601") + Sp(20), 1, 15, 1},
      {"FinalizaRelatorio", [] { return ecf_FinalizaRelatorio(); }, Esc("45"), 1, 15, 1},
      {"CortaPapel", [] { return ecf_CortaPapel(); }, Esc("46"), 1, 15, 1},
      {"CMC7ToECF", [] { return ecf_CMC7ToECF(); }, Esc("47"), 1, 15, 1},
      // Free lines: count bytes of text, zero-filled, a zero behind them; the rest is left.
      {"LinhasLivres 5 ABC", [] { return ecf_LinhasLivres("5", "ABC"); },
       Esc("48005ABC") + Zeros(3) + Stale(404), 1, 60, 1},
      {"LinhasLivres 0", [] { return ecf_LinhasLivres("0", "ABC"); },
       Esc("48000") + Zeros(1) + Stale(409), 1, 60, 1},
      {"LinhasLivres -5", [] { return ecf_LinhasLivres("-5", "ABC"); },
       Esc("48-005") + Zeros(1) + Stale(408), 1, 60, 1},
      {"LinhasLivres 410 exactly", [d = Doc(410)] { return ecf_LinhasLivres("410", d.c_str()); },
       Esc("48410") + Doc(410), 1, 60, 1},
      {"LinhasLivres 500", [d = Doc(600)] { return ecf_LinhasLivres("500", d.c_str()); },
       Esc("48500") + Doc(410), 1, 60, 1},
      {"LinhasLivres 999", [d = Doc(1200)] { return ecf_LinhasLivres("999", d.c_str()); },
       Esc("48999") + Doc(410), 1, 60, 1},
      {"LinhasLivres 411 empty text", [] { return ecf_LinhasLivres("411", ""); },
       Esc("48411") + Zeros(410), 1, 60, 1},
      {"EjetarCheque", [] { return ecf_EjetarCheque(); }, Esc("49"), 1, 15, 1},
      {"Vinculado",
       [d = Doc(800)] {
         // Fields of 2, 16, 9, 20, 1, 800, 2 and 2 bytes behind the 4-byte header give the 856
         // bytes checked below. "x" is not a number and goes out as "00".
         return ecf_Vinculado("2", "123", "1,00", "Ref", "S", d.c_str(), "99", "x");
       },
       Esc("5002") + Sp(13) + "123" + "     1,00" + Sp(17) + "Ref" + "S" + Doc(800) + "99" + "00",
       1, 60, 1},
      {"Rascunho", [] { return ecf_Rascunho("0123456789"); }, Esc("51") + Sp(20) + "0123456789", 1,
       5, 1},
      {"Rascunho over-long", [d = Doc(35)] { return ecf_Rascunho(d.c_str()); }, Esc("51") + Doc(30),
       1, 5, 1},
      {"ContrasteTermico", [] { return ecf_ContrasteTermico(""); }, Esc("52") + Zeros(1), 1, 5, 1},
      {"CruzarCheque",
       [] { return ecf_CruzarCheque("1", "Linha um", "Linha dois", "Linha tres longa"); },
       Esc("541Linha um       Linha dois     Linha tres long"), 1, 30, 1},
      {"CodigoBarras", [d = Doc(50)] { return ecf_CodigoBarras("2", d.c_str()); },
       Esc("562") + Doc(40), 1, 15, 1},
      {"CodigoBarras short", [] { return ecf_CodigoBarras("", "789"); },
       Esc("56") + Zeros(1) + "789" + Sp(37), 1, 15, 1},
      {"PropagandaEx", [d = Doc(330)] { return ecf_PropagandaEx(d.c_str()); }, Esc("57") + Doc(320),
       1, 15, 1},
      {"PropagandaEx short", [] { return ecf_PropagandaEx("Oferta"); }, Esc("57Oferta") + Sp(314),
       1, 15, 1},
      {"ChancelarCheque", [] { return ecf_ChancelarCheque("7", "5", "Endosso"); },
       Esc("5907005Endosso") + Sp(11), 1, 15, 1},
      {"ChancelarCheque wide and negative", [] { return ecf_ChancelarCheque("123", "-5", "x"); },
       Esc("5912-00x") + Sp(17), 1, 15, 1},
  };
}

// Fixture for every test here. The library fake logs each exchange in four parallel vectors
// (requests, timeouts, flags and reply_limits), and os holds the fake serial port and clock that
// the serial and wait tests read back.
class CommandsTest : public ::testing::Test {
 protected:
  FakePlatform os;

  // Marks the fiscal library as present and connecting with answer 1, so the open takes the
  // library link and exchanges land in Fiscal().requests, not on the fake serial port.
  void OpenLibraryLink() {
    Fiscal().present = true;
    Fiscal().connect_answer = 1;
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  }
  // Opens without setting up the library fake, so the tests that use it read their frames from
  // os.serial.
  void OpenSerialLink() { ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK); }
  // Clears the four logs together, so index 0 of each refers to the next exchange.
  static void ClearExchanges() {
    Fiscal().requests.clear();
    Fiscal().timeouts.clear();
    Fiscal().flags.clear();
    Fiscal().reply_limits.clear();
  }
  // Presets the whole shared command frame, so any byte a command does not write goes out as the
  // fill and shows up in the expected frame.
  static void FillFrame(char byte) { std::memset(g_command_frame, byte, kCommandFrameSize); }
  // Runs one export alone and returns the one frame it sent (empty when not exactly one).
  static std::string SendOne(const std::function<int()>& call, int* result = nullptr) {
    // Cleared first, so that a count of one proves the call made exactly one exchange.
    ClearExchanges();
    int r = call();
    if (result != nullptr) *result = r;
    return Fiscal().requests.size() == 1 ? Fiscal().requests[0] : std::string();
  }
};

TEST_F(CommandsTest, EveryExportSendsItsExactFrameAndExchange) {
  OpenLibraryLink();
  // Enough bytes for the register read; a status command gets the first, '!'.
  Fiscal().respond = [](const std::string&) { return std::string(30, '!'); };
  // For each row the frame is refilled and the logs are cleared, so a case never sees the bytes or
  // exchanges of the case before it.
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.what);
    FillFrame(kStale);
    ClearExchanges();
    EXPECT_EQ(c.call(), ECF_OK);
    ASSERT_EQ(Fiscal().requests.size(), 1u);
    EXPECT_EQ(Fiscal().requests[0], c.frame);
    // The length is compared apart from the bytes, so a padding slip is also reported as two plain
    // numbers.
    EXPECT_EQ(Fiscal().requests[0].size(), c.frame.size());
    // Index 0 is this case's only exchange, as checked above.
    EXPECT_EQ(Fiscal().reply_limits[0], c.reply_len);
    EXPECT_EQ(Fiscal().timeouts[0], c.timeout_s);
    EXPECT_EQ(Fiscal().flags[0], c.cts_flow);
  }
}

TEST_F(CommandsTest, FrameLengthsOfTheLargeFrames) {
  // Written out once more as plain numbers, so that a slip in a padding helper above shows.
  OpenLibraryLink();
  struct {
    const char* what;
    std::function<int()> call;
    size_t length;
  } cases[] = {
      {"VinculadoTEF", [] { return ecf_VinculadoTEF("", "", "", "", "", ""); }, 835},
      {"VinculadoCartao", [] { return ecf_VinculadoCartao("", "", "", "", "", "", ""); }, 839},
      {"Vinculado", [] { return ecf_Vinculado("", "", "", "", "", "", "", ""); }, 856},
      {"LinhasLivres", [] { return ecf_LinhasLivres("1", "A"); }, 417},
      {"PropagandaEx", [] { return ecf_PropagandaEx(""); }, 324},
      {"VendaItem", [] { return ecf_VendaItem("", "", "", "", "", "", ""); }, 100},
  };
  // All text fields are empty (one byte for LinhasLivres), so each length is the fixed frame size,
  // whatever the text.
  for (const auto& c : cases) {
    EXPECT_EQ(SendOne(c.call).size(), c.length) << c.what;
  }
}

TEST_F(CommandsTest, ClockWithAnotherModeSendsWhatAnEarlierFrameLeft) {
  OpenLibraryLink();
  // The VendaItem frame puts "ABCDEFGHIJKLM" at bytes 4..16 and "Cafe" from byte 17. The clock
  // frame writes only its mode at byte 4 and leaves bytes 5..18, so they go out as "BCDEFGHIJKLM"
  // and "Ca".
  ASSERT_EQ(ecf_VendaItem("ABCDEFGHIJKLM", "Cafe", "1", "2", "F", "UN", "1"), ECF_OK);
  EXPECT_EQ(SendOne([] { return ecf_ProgramaRelogio("9", "14122026", "102030"); }),
            Esc("229BCDEFGHIJKLMCa"));
  // An empty mode is another mode too: byte 0, then the same leftovers.
  ASSERT_EQ(ecf_VendaItem("ABCDEFGHIJKLM", "Cafe", "1", "2", "F", "UN", "1"), ECF_OK);
  EXPECT_EQ(SendOne([] { return ecf_ProgramaRelogio("", "14122026", "102030"); }),
            Esc("22") + Zeros(1) + "BCDEFGHIJKLMCa");
  // Modes '0', '1' and '2' overwrite all of it.
  EXPECT_EQ(SendOne([] { return ecf_ProgramaRelogio("1", "", ""); }), Esc("22100000000000000"));
}

TEST_F(CommandsTest, FreeLinesLeaveTheRestOfTheAreaAsAnEarlierFrameLeftIt) {
  OpenLibraryLink();
  // Before each case: a linked document whose bytes 6..416 are all known.
  auto earlier = [] {
    ecf_VinculadoTEF("1", "ABCDEFGHIJKLMNOP", "123456789", Doc(800).c_str(), "2", "3");
  };
  // The TEF frame puts "01" at bytes 4..5, the 16 letters at 6..21, "123456789" at 22..30 and the
  // document from 31. Count 5 writes "005" at 4..6 and "ABC" plus three zeros at 7..12, so the
  // leftovers start with 'H' at byte 13. Count 0 writes one zero at 7 and leaves everything from
  // 'C' at 8. "-5" takes four bytes, so its zero lands at 8 and the leftovers start with 'D'. Each
  // frame stays 417 bytes.
  struct {
    const char* count;
    std::string frame;
  } cases[] = {
      {"5", Esc("48005ABC") + Zeros(3) + "HIJKLMNOP" + "123456789" + Doc(386)},
      {"0", Esc("48000") + Zeros(1) + "CDEFGHIJKLMNOP" + "123456789" + Doc(386)},
      {"-5", Esc("48-005") + Zeros(1) + "DEFGHIJKLMNOP" + "123456789" + Doc(386)},
  };
  for (const auto& c : cases) {
    // Rebuilt each time, because the previous free-lines frame overwrote the start of the area.
    earlier();
    std::string count = c.count;
    EXPECT_EQ(SendOne([&] { return ecf_LinhasLivres(count.c_str(), "ABC"); }), c.frame) << c.count;
  }
}

// Counts of 1000 or more are refused with ECF_BUFFER_LIMIT before any exchange. Up to 999 the area
// is capped at 410 bytes: in the table, 500 and 999 send only Doc(410), and 411 with empty text
// sends 410 zeros and no terminator beyond them.
TEST_F(CommandsTest, FreeLinesCountOf1000OrMoreIsRefusedWithNothingSent) {
  OpenLibraryLink();
  for (const char* count : {"1000", "99999"}) {
    FillFrame(kStale);
    ClearExchanges();
    EXPECT_EQ(ecf_LinhasLivres(count, "ABC"), ECF_BUFFER_LIMIT) << count;
    EXPECT_TRUE(Fiscal().requests.empty()) << count;
  }
  // The refusal leaves the driver usable.
  EXPECT_EQ(SendOne([] { return ecf_LinhasLivres("1", "Z"); }).substr(0, 11),
            Esc("48001Z") + Zeros(1) + std::string(2, kStale));
}

// Fiscal().present is set but the library is never opened, so each export must stop before any
// exchange. The checks after the loop show that no library request, serial frame, port open or
// sleep happened.
TEST_F(CommandsTest, EveryExportReturns2AndSendsNothingBeforeOpen) {
  Fiscal().present = true;
  for (const FrameCase& c : FrameCases()) {
    EXPECT_EQ(c.call(), ECF_NOT_OPEN) << c.what;
  }
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_NOT_OPEN);  // and makes no status poll
  EXPECT_TRUE(Fiscal().requests.empty());
  EXPECT_TRUE(os.serial.frames.empty());
  EXPECT_EQ(os.serial.opens, 0);
  EXPECT_EQ(os.clock.sleeps, 0);
}

TEST_F(CommandsTest, EveryExportPassesTheStatusByteThrough) {
  OpenLibraryLink();
  // Statuses 0, 2, 63 and 255 come back as the export result, and 255 shows the byte is read as
  // unsigned, not as a negative char. Only the register read, with its 30-byte reply, returns
  // ECF_OK whatever the first byte.
  for (int status : {0, 2, 63, 255}) {
    Fiscal().respond = [status](const std::string&) {
      return std::string(30, static_cast<char>(status));
    };
    for (const FrameCase& c : FrameCases()) {
      ClearExchanges();
      EXPECT_EQ(c.call(), c.register_read ? ECF_OK : status) << c.what << " status " << status;
    }
  }
}

// The reply stays '!', so the result is shown to come from the library answer: -100 and -102 give
// ECF_TX_ERROR and -101 gives ECF_REPLY_INCOMPLETE, for every export in the table.
TEST_F(CommandsTest, EveryExportMapsLinkFailures) {
  OpenLibraryLink();
  Fiscal().respond = [](const std::string&) { return std::string(30, '!'); };
  struct {
    int answer;
    int result;
  } failures[] = {{-100, ECF_TX_ERROR}, {-101, ECF_REPLY_INCOMPLETE}, {-102, ECF_TX_ERROR}};
  for (const auto& f : failures) {
    Fiscal().process_answer = f.answer;
    for (const FrameCase& c : FrameCases()) {
      EXPECT_EQ(c.call(), f.result) << c.what << " answer " << f.answer;
    }
  }
}

// The same frames reach the fake serial port byte for byte, including the blank-padded item
// number, the cut negative stub number and the zero byte of an empty sensor field.
TEST_F(CommandsTest, SerialLinkSendsTheSameFrames) {
  OpenSerialLink();
  os.serial.respond = [](const std::string&) { return std::string("!"); };
  EXPECT_EQ(ecf_CancelaItem("7"), ECF_OK);
  EXPECT_EQ(ecf_CupomStub(-42), ECF_OK);
  EXPECT_EQ(ecf_LeSensor(""), ECF_OK);
  EXPECT_EQ(os.serial.frames,
            (std::vector<std::string>{Esc("17  7"), Esc("30-0000004"), Esc("02") + Zeros(1)}));
  EXPECT_FALSE(os.serial.settings.cts_flow);  // the sensor read goes without CTS flow control
  // With no reply bytes at all, the serial link gives ECF_REPLY_INCOMPLETE.
  os.serial.respond = [](const std::string&) { return std::string(); };
  EXPECT_EQ(ecf_AbreGaveta(), ECF_REPLY_INCOMPLETE);
}

// --- The register read ---

TEST_F(CommandsTest, RegisterReadCopiesThirtyBytesAndAZeroWhateverTheFirstByte) {
  OpenLibraryLink();
  const std::string data = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";  // 29 bytes behind the first
  // The first byte ranges over zero, '?', '!' and 0xff to show it is copied like the other bytes
  // and never becomes the result.
  for (char first : {'\0', '?', '!', '\xff'}) {
    std::string reply = std::string(1, first) + data;
    // Bytes past the 30th are offered too, but the limit of 30 keeps "beyond" out of the copy.
    Fiscal().respond = [reply](const std::string&) { return reply + "beyond"; };
    char out[40];
    // Filled with 'z' so that a write past the terminator at out[30] would show in out[31].
    std::memset(out, 'z', sizeof(out));
    ClearExchanges();
    EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_OK) << int(first);
    EXPECT_EQ(Fiscal().reply_limits, std::vector<int>{30});
    EXPECT_EQ(std::string(out, 30), reply);
    EXPECT_EQ(out[30], '\0');
    EXPECT_EQ(out[31], 'z');  // nothing past the terminator
  }
}

// A null output buffer is accepted; the export still exchanges and returns its result, ECF_OK or
// the mapped failure.
TEST_F(CommandsTest, RegisterReadWithoutBufferOnlyReturnsTheResult) {
  OpenLibraryLink();
  Fiscal().respond = [](const std::string&) { return std::string(30, '5'); };
  EXPECT_EQ(ecf_LeRegistrador("001", nullptr), ECF_OK);
  Fiscal().process_answer = -101;
  EXPECT_EQ(ecf_LeRegistrador("001", nullptr), ECF_REPLY_INCOMPLETE);
}

TEST_F(CommandsTest, RegisterReadCopiesTheReplyBufferEvenWhenItFails) {
  OpenLibraryLink();
  const std::string old_reply = "RRRRRRRRRRRRRRRRRRRRRRRRRRRRR9";
  Fiscal().respond = [old_reply](const std::string&) { return old_reply; };
  char out[40];
  ASSERT_EQ(ecf_LeRegistrador("001", out), ECF_OK);

  // A failed exchange after the frame copy: the buffer holds the frame, then the old reply.
  Fiscal().respond = [](const std::string&) { return std::string(); };
  Fiscal().process_answer = -100;
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(ecf_LeRegistrador("002", out), ECF_TX_ERROR);
  // The 30 bytes copied out begin with the 7-byte frame Esc("04002") and continue with the earlier
  // reply from offset 7, so the failed exchange left the new frame over the start of the old
  // reply.
  EXPECT_EQ(std::string(out, 30), Esc("04002") + old_reply.substr(7));
  EXPECT_EQ(out[30], '\0');

  // Closed: nothing is exchanged, and the caller still gets 30 bytes and the zero.
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  ClearExchanges();
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(ecf_LeRegistrador("003", out), ECF_NOT_OPEN);
  EXPECT_TRUE(Fiscal().requests.empty());
  // Even closed, out gets the same 30 bytes as after the failure: "003" never appears in them, and
  // they are only copied out with a terminator at out[30].
  EXPECT_EQ(std::string(out, 30), Esc("04002") + old_reply.substr(7));
  EXPECT_EQ(out[30], '\0');
  EXPECT_EQ(out[31], 'z');
}

// --- The wait after a report ---

class ReportWaitTest : public CommandsTest {
 protected:
  // The printer accepts the report with `report_answer`; each status command gets the next answer
  // of `status_answers` (an empty answer: no reply), and once they run out, `then`.
  void Printer(std::string report_answer, std::vector<std::string> status_answers,
               std::string then) {
    // Dispatches on the two-character command code at bytes 2..3 of each frame, right after ESC
    // and 'f'. "08" is the report, "00" is a status poll, and any other code gets '?'.
    os.serial.respond = [this, report_answer, status_answers, then](const std::string& frame) {
      std::string code = frame.substr(2, 2);
      if (code == "08") {
        // Fake clock time of the report, compared with the time of the first poll.
        report_ms = os.clock.now_ms;
        return report_answer;
      }
      if (code != "00") return std::string("?");
      poll_ms.push_back(os.clock.now_ms);
      // Zero-based number of this poll, which picks its answer from status_answers.
      size_t i = poll_ms.size() - 1;
      return i < status_answers.size() ? status_answers[i] : then;
    };
  }
  // Stays -1 until a report frame arrives.
  int64_t report_ms = -1;
  std::vector<int64_t> poll_ms;  // fake clock at each status poll
};

// Only mode "1" waits: "0", "2", an empty mode and "X" send the report frame alone, with no poll
// and no sleep.
TEST_F(ReportWaitTest, ModesOtherThan1DoNotPoll) {
  OpenSerialLink();
  // The empty fallback answer would make every poll busy, so any poll here would show as a long
  // wait.
  Printer("!", {}, "");
  for (const char* mode : {"0", "2", "", "X"}) {
    os.serial.frames.clear();
    EXPECT_EQ(ecf_Relatorio_XZ(mode), ECF_OK) << mode;
    EXPECT_EQ(os.serial.frames.size(), 1u) << mode;
  }
  EXPECT_TRUE(poll_ms.empty());
  EXPECT_EQ(os.clock.sleeps, 0);
}

// A '!' at the first poll ends the wait at once: two frames are sent and the fake clock never
// moves.
TEST_F(ReportWaitTest, ReadyPrinterIsPolledOnceWithoutWaiting) {
  OpenSerialLink();
  Printer("!", {}, "!");
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);
  EXPECT_EQ(os.serial.frames, (std::vector<std::string>{Esc("081"), Esc("00")}));
  EXPECT_EQ(os.clock.now_ms, 0);
  EXPECT_EQ(os.clock.sleeps, 0);
}

// A refused or failed report returns its status byte ('?' or 0), or ECF_REPLY_INCOMPLETE when
// there is no reply, and no status poll follows it.
TEST_F(ReportWaitTest, RefusedOrFailedReportIsNotFollowedByPolls) {
  OpenSerialLink();
  for (std::string answer : {std::string("?"), std::string(1, '\0'), std::string()}) {
    Printer(answer, {}, "!");
    // The expected value is the byte read as unsigned, the same pass-through as for every other
    // command.
    int expected = answer.empty() ? static_cast<int>(ECF_REPLY_INCOMPLETE)
                                  : static_cast<unsigned char>(answer[0]);
    EXPECT_EQ(ecf_Relatorio_XZ("1"), expected);
  }
  EXPECT_TRUE(poll_ms.empty());
  EXPECT_EQ(os.clock.sleeps, 0);
}

// No poll is ever answered, so the wait stops after 100 polls and the report's own ECF_OK comes
// back.
TEST_F(ReportWaitTest, SilentPrinterIsPolled100TimesThenTheReportResultIsReturned) {
  OpenSerialLink();
  Printer("!", {}, "");
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);
  ASSERT_EQ(poll_ms.size(), 100u);
  EXPECT_EQ(poll_ms[0], report_ms);  // the first poll follows the report at once
  // The fake clock starts on a whole second. The waits end once the whole-second clock is more
  // than 15 s (after the first poll) or 3 s (after the others) past the mark: 16 s and 4 s.
  EXPECT_GE(poll_ms[1] - poll_ms[0], 16000);
  EXPECT_LT(poll_ms[1] - poll_ms[0], 17000);
  for (size_t i = 2; i < poll_ms.size(); ++i) {
    EXPECT_GE(poll_ms[i] - poll_ms[i - 1], 4000) << i;
    EXPECT_LT(poll_ms[i] - poll_ms[i - 1], 5000) << i;
  }
  // The last busy answer still gets its wait.
  EXPECT_GE(os.clock.now_ms - poll_ms.back(), 4000);
  // The total takes 100 waits, the first over 15 s and 99 more over 3 s each, so at least 312 s
  // pass. At 16 s and 4 s each the total is 16 + 99 * 4 = 412 s, plus under a second from the
  // start mark.
  EXPECT_GE(os.clock.now_ms, (15 + 99 * 3) * 1000);
  EXPECT_LT(os.clock.now_ms, (16 + 99 * 4 + 1) * 1000);
  EXPECT_GT(os.clock.sleeps, 0);  // the waits sleep instead of spinning on the clock
}

// Each case ends with '!' after its busy answers, so the number of polls is the number of busy
// answers plus one.
TEST_F(ReportWaitTest, PrinterReadyAfterBusyPollsEndsTheWait) {
  struct {
    const char* what;
    std::vector<std::string> busy;
    size_t polls;
  } cases[] = {
      {"three silent polls", {"", "", ""}, 4},
      // A status byte of 10 reads as the incomplete reply and counts as busy.
      {"two polls answering 10", {"\n", "\n"}, 3},
      // Any other status ends the wait, even one that is not '!'.
      {"one silent poll, then 0", {"", std::string(1, '\0')}, 2},
  };
  OpenSerialLink();
  for (const auto& c : cases) {
    poll_ms.clear();
    Printer("!", c.busy, "!");
    EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK) << c.what;
    EXPECT_EQ(poll_ms.size(), c.polls) << c.what;
  }
}

// Three busy polls cost the 16 s wait and two 4 s waits, so the ready poll lands between 24 s and
// just under 25 s after the first poll.
TEST_F(ReportWaitTest, ReadyAfterThreeBusyPollsTakesTheThreeWaits) {
  OpenSerialLink();
  Printer("!", {"", "", ""}, "!");
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);
  ASSERT_EQ(poll_ms.size(), 4u);
  EXPECT_GE(poll_ms[3] - poll_ms[0], (16 + 4 + 4) * 1000);
  EXPECT_LT(poll_ms[3] - poll_ms[0], (16 + 4 + 4 + 1) * 1000);
  EXPECT_EQ(os.clock.now_ms, poll_ms[3]);  // no wait after the ready answer
}

}  // namespace
}  // namespace tamrisk::testing
