// A point-of-sale program through the driver against the simulated printer's fiscal mode: the
// refusals come back as the printer's status bytes, and the registers hold the real totals.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "e2e_fixture.h"
#include "fiscal_memory.h"
#include "fiscal_printer.h"
#include "fiscal_status.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

constexpr int64_t kMonday = 1797242400;  // 14/12/2026 10:00:00 on the host's local clock
constexpr int64_t kDay = 86400;

class FiscalMode : public DriverOnPty {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    Restart("");
  }

  // A printer with a new memory (or the one in state_file), on a clock the test moves, and the
  // driver closed.
  void Restart(const std::string& state_file) {
    ecf_FinalizaDLL();
    printer.Stop();
    now = kMonday;
    std::string error;
    ASSERT_TRUE(printer.EnableFiscal(state_file, &error, [this] { return now.load(); })) << error;
    ASSERT_TRUE(printer.Start(&error)) << error;
    device = printer.device_path();
  }

  // The tables, as a program loads them at every start: loaded again as they are, they are
  // taken at any time.
  static void Tables() {
    EXPECT_EQ(ecf_FormaPagamento("1", "DINHEIRO"), ECF_OK);
    EXPECT_EQ(ecf_FormaPagamento("2", "CARTAO"), ECF_OK);
    EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ECF_OK);
    EXPECT_EQ(ecf_CargaNaoVinculado("1", "SANGRIA", "0"), ECF_OK);
  }
  // Tables loaded and one receipt of 10,00 paid in cash (form 01) and closed.
  static void ClosedReceipt() {
    Tables();
    EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
    EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "10,00"), ECF_OK);
    EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);
  }
  static void ZReport() { EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK); }
  static int CashSlip(const char* amount) {
    return ecf_Vinculado("01", "000123", amount, "DINHEIRO", "1", "COMPROVANTE", "01", "01");
  }
  // A non-linked document of 5,00 with its form loaded.
  static int Sangria() {
    Tables();
    return ecf_EmiteNaoVinculado("1", "", "5,00");
  }
  // A memory written to the state file as a previous run left it.
  std::string StateWith(const ecfsim::FiscalMemory& memory) {
    const std::string state = home + "/fiscal.state";
    std::string error;
    EXPECT_TRUE(ecfsim::WriteFileAtomically(state, ecfsim::SaveMemory(memory), &error)) << error;
    return state;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Restarts on state_file and expects it refused, with the reason holding `why`.
  void ExpectRefused(const std::string& state_file, const std::string& why) {
    ecf_FinalizaDLL();
    printer.Stop();
    std::string error;
    EXPECT_FALSE(printer.EnableFiscal(state_file, &error, [this] { return now.load(); }));
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }

  std::atomic<int64_t> now{kMonday};

  std::string Register(const char* number) {
    char text[31];
    EXPECT_EQ(ecf_LeRegistrador(number, text), ECF_OK) << number;
    return text;
  }
  // A register's value.
  int64_t Value(const char* number) { return std::stoll(Register(number).substr(4)); }
};

TEST_F(FiscalMode, ReceiptThroughTheDriverGetsTheRefusalsAndTheTotals) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_FormaPagamento("1", "DINHEIRO"), ECF_OK);
  EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ECF_OK);
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "10,00"), ecfsim::kNoReceipt);
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "23,90", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "2,000", "8,49", "T3", "UN", "0"),
            ecfsim::kTaxRateNotLoaded);
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "2,000", "8.49", "T1", "UN", "0"), ecfsim::kBadField);
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "2,000", "8,49", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(ecf_CancelaItem("3"), ecfsim::kNoSuchItem);
  EXPECT_EQ(ecf_DescontoSubtotal("DESCONTO", "0,88"), ECF_OK);  // total 40,00
  EXPECT_EQ(ecf_Pagamento("2", "CARTAO", "10,00"), ecfsim::kPaymentFormNotLoaded);
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "30,00"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ecfsim::kPaymentsShort);
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "20,00"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);

  EXPECT_EQ(Register("001"), "001=00000000000000000000004088");  // grand total
  EXPECT_EQ(Register("002"), "002=00000000000000000000000001");  // receipts
  EXPECT_EQ(Register("020"), "020=00000000000000000000004000");  // the receipt's total
  EXPECT_EQ(Register("021"), "021=00000000000000000000005000");  // paid: change 10,00
  EXPECT_EQ(Register("031"), "031=00000000000000000000004000");  // rate 01 today

  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);  // Z: one status poll, answered at once
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "23,90", "T1", "UN", "0"), ecfsim::kDayClosed);
  EXPECT_EQ(Register("006"), "006=00000000000000000000000001");
  const std::string roll = printer.PaperRoll();
  EXPECT_NE(roll.find("CHANGE                                     10,00\n"), std::string::npos)
      << roll;
  EXPECT_NE(roll.find("Z REPORT"), std::string::npos);
}

// What a real fiscal printer refuses, as a point-of-sale program meets it: the status byte of the
// refusal through the driver.
TEST_F(FiscalMode, RulesOfARealPrinterComeBackAsTheirStatusBytes) {
  struct Case {
    const char* name;
    std::function<void()> before;  // accepted calls
    int64_t later;                 // seconds the clock moves on before the refused call
    std::function<int()> refused;
    int status;
  };
  const auto closed_then = [](std::function<void()> more) {
    return [more] {
      ClosedReceipt();
      if (more) more();
    };
  };
  const Case cases[] = {
      {"tax rate changed after the day's first sale", closed_then(nullptr), 0,
       [] { return ecf_CargaAliquota("1", "0700"); }, ecfsim::kTaxRateProgrammed},
      {"slip for a form the receipt was not paid by", closed_then(nullptr), 0,
       [] { return ecf_Vinculado("02", "1", "10,00", "CARTAO", "1", "T", "01", "01"); },
       ecfsim::kNoPaymentToLink},
      {"slip above its payment", closed_then(nullptr), 0, [] { return CashSlip("99,00"); },
       ecfsim::kLinkedAbovePayment},
      {"more slips than payments", closed_then([] {
         EXPECT_EQ(CashSlip("10,00"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
       }),
       0, [] { return CashSlip("1,00"); }, ecfsim::kNoPaymentToLink},
      {"sale on the next day before the Z report", closed_then(nullptr), kDay,
       [] { return ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"); },
       ecfsim::kZPending},
      {"clock set behind the last X report", [] { EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK); }, 0,
       [] { return ecf_ProgramaRelogio("0", "14122001", "100000"); }, ecfsim::kClockNotSettable},
      {"cancel the last receipt after an X report",
       closed_then([] { EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK); }), 0,
       [] { return ecf_CancelaCupom(""); }, ecfsim::kNothingToActOn},
      {"cancel the last receipt after its slip", closed_then([] {
         EXPECT_EQ(CashSlip("10,00"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
       }),
       0, [] { return ecf_CancelaCupom(""); }, ecfsim::kNothingToActOn},
      {"S code on an ICMS rate", closed_then(nullptr), 0,
       [] { return ecf_VendaItem("789", "CORTE", "1,000", "10,00", "S1", "UN", "0"); },
       ecfsim::kTaxKindMismatch},
      {"item wider than the printer's fields", closed_then(nullptr), 0,
       [] { return ecf_VendaItem("789", "X", "9999999", "922337,20", "T1", "UN", "0"); },
       ecfsim::kBadField},
      // The clock is set only between a Z report and the day's first document.
      {"clock set 5 hours forward after a sale", closed_then(nullptr), 0,
       [] { return ecf_ProgramaRelogio("0", "14122026", "150000"); }, ecfsim::kClockOnlyAfterZ},
      {"clock set 3 days forward after a sale", closed_then(nullptr), 0,
       [] { return ecf_ProgramaRelogio("0", "17122026", "100000"); }, ecfsim::kClockOnlyAfterZ},
      {"summer time after a sale", closed_then(nullptr), 0,
       [] { return ecf_ProgramaRelogio("1", "", ""); }, ecfsim::kClockOnlyAfterZ},
      {"clock set after a non-linked document", [] { EXPECT_EQ(Sangria(), ECF_OK); }, 0,
       [] { return ecf_ProgramaRelogio("0", "14122026", "150000"); }, ecfsim::kClockOnlyAfterZ},
      // The date is not the program's to set; summer time is, between a Z and the next document.
      {"clock set to 2031 after the Z report", closed_then(ZReport), 0,
       [] { return ecf_ProgramaRelogio("0", "13032031", "080000"); }, ecfsim::kClockNotSettable},
      {"clock set forward a night after the Z report", closed_then(ZReport), 0,
       [] { return ecf_ProgramaRelogio("0", "15122026", "080000"); }, ecfsim::kClockNotSettable},
      {"summer time entered after the Z report", closed_then(ZReport), 0,
       [] { return ecf_ProgramaRelogio("1", "", ""); }, ECF_OK},
      {"summer time left while it is off", closed_then(ZReport), 0,
       [] { return ecf_ProgramaRelogio("2", "", ""); }, ecfsim::kSummerTimeAlready},
      {"summer time entered twice", closed_then([] {
         ZReport();
         EXPECT_EQ(ecf_ProgramaRelogio("1", "", ""), ECF_OK);
       }),
       0, [] { return ecf_ProgramaRelogio("1", "", ""); }, ecfsim::kSummerTimeAlready},
      {"summer time left right after entering it", closed_then([] {
         ZReport();
         EXPECT_EQ(ecf_ProgramaRelogio("1", "", ""), ECF_OK);
       }),
       0, [] { return ecf_ProgramaRelogio("2", "", ""); }, ecfsim::kClockBeforeLastZ},
      {"summer time left an hour after entering it", closed_then([] {
         ZReport();
         EXPECT_EQ(ecf_ProgramaRelogio("1", "", ""), ECF_OK);
       }),
       3600, [] { return ecf_ProgramaRelogio("2", "", ""); }, ECF_OK},
      // One adjustment of the subtotal.
      {"surcharge after a subtotal discount",
       [] {
         Tables();
         EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
         EXPECT_EQ(ecf_DescontoSubtotal("DESCONTO", "1,00"), ECF_OK);
       },
       0, [] { return ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"); }, ecfsim::kPastThatStep},
      {"second subtotal discount",
       [] {
         Tables();
         EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
         EXPECT_EQ(ecf_DescontoSubtotal("DESCONTO", "1,00"), ECF_OK);
       },
       0, [] { return ecf_DescontoSubtotal("DESCONTO", "1,00"); }, ecfsim::kPastThatStep},
      // Free text in a document of its own; authentication right after a value, four times.
      {"free lines in the middle of a receipt",
       [] {
         Tables();
         EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
       },
       0, [] { return ecf_LinhasLivres("20", "MESA 12 CONFERENCIA"); }, ecfsim::kReceiptOpen},
      {"free lines after the Z report", closed_then(ZReport), 0,
       [] { return ecf_LinhasLivres("20", "MESA 12 CONFERENCIA"); }, ecfsim::kDayClosed},
      {"advertising after the Z report", closed_then(ZReport), 0,
       [] { return ecf_Propaganda("OFERTA"); }, ecfsim::kDayClosed},
      {"free lines with no document open", Tables, 0,
       [] { return ecf_LinhasLivres("20", "MESA 12 CONFERENCIA"); }, ECF_OK},
      {"a sale in a management report",
       [] {
         Tables();
         EXPECT_EQ(ecf_LinhasLivres("20", "MESA 12 CONFERENCIA"), ECF_OK);
       },
       0, [] { return ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"); },
       ecfsim::kLinkedDocumentOpen},
      {"authentication with no value before it", Tables, 0, [] { return ecf_Autentica("AUT"); },
       ecfsim::kNotAuthenticable},
      {"fifth authentication of a receipt", closed_then([] {
         for (int i = 0; i < 4; ++i) EXPECT_EQ(ecf_Autentica("AUT"), ECF_OK);
       }),
       0, [] { return ecf_Autentica("AUT"); }, ecfsim::kNotAuthenticable},
      // Tax rates are never changed and take their numbers in order; forms change after the Z.
      {"rate 01 changed after the Z report", closed_then(ZReport), kDay,
       [] { return ecf_CargaAliquota("1", "1700"); }, ecfsim::kTaxRateProgrammed},
      {"rate 09 with 02..08 empty", Tables, 0, [] { return ecf_CargaAliquota("9", "1200"); },
       ecfsim::kTaxRateProgrammed},
      {"payment form 02 renamed mid-day", closed_then(nullptr), 0,
       [] { return ecf_FormaPagamento("2", "PIX"); }, ecfsim::kTablesLocked},
      {"payment form 02 renamed after the Z report", closed_then(ZReport), kDay,
       [] { return ecf_FormaPagamento("2", "PIX"); }, ECF_OK},
      // A slip names its receipt by the operation number; one reprint, right after it.
      {"slip by the receipt counter",
       [] {
         EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK);  // operation 1: the receipt is operation 2
         ClosedReceipt();
       },
       0, [] { return ecf_VinculadoNSeq("1", "01", "SLIP"); }, ecfsim::kNothingToActOn},
      {"slip by the operation number",
       [] {
         EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK);
         ClosedReceipt();
       },
       0, [] { return ecf_VinculadoNSeq("2", "01", "SLIP"); }, ECF_OK},
      {"second reprint of a slip", closed_then([] {
         EXPECT_EQ(CashSlip("10,00"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
         EXPECT_EQ(ecf_VinculadoNSeq("1", "01", "REIMPRESSAO"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
       }),
       0, [] { return ecf_VinculadoNSeq("1", "01", "REIMPRESSAO"); }, ecfsim::kNoReprint},
      // A non-linked document opens the day: the next date needs its Z report first.
      {"sale the day after a non-linked document alone", [] { EXPECT_EQ(Sangria(), ECF_OK); }, kDay,
       [] { return ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"); },
       ecfsim::kZPending},
      {"cancel the last receipt after midnight", closed_then(nullptr), kDay,
       [] { return ecf_CancelaCupom(""); }, ecfsim::kZPending},
      {"Z report the day after, the receipt left uncancelled", closed_then(nullptr), kDay,
       [] { return ecf_Relatorio_XZ("1"); }, ECF_OK},
      // The clock back behind the Z report (as a restart without the --clock-offset the Z was
      // made with): the cause is the clock, not the closed day.
      {"sale with the clock behind the Z report", closed_then(ZReport), -60,
       [] { return ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"); },
       ecfsim::kClockBeforeLastZ},
      // A second copy of the last slip by its sequence number.
      {"reprint of a slip by its receipt's operation number", closed_then([] {
         EXPECT_EQ(CashSlip("10,00"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
       }),
       0, [] { return ecf_VinculadoNSeq("1", "01", "SEGUNDA VIA"); }, ECF_OK},
      // Wide amounts: what the fields carry is taken; what would wrap is refused first.
      {"item discount of 18446763 percent", closed_then([] {
         EXPECT_EQ(ecf_VendaItem("789", "X", "1,000", "999999,99", "T1", "UN", "0"), ECF_OK);
       }),
       0, [] { return ecf_DescontoItem("1", "DESC", "18446763"); }, ecfsim::kDiscountTooLarge},
      {"item of 9999,99 x 999999,99", closed_then(nullptr), 0,
       [] { return ecf_VendaItem("789", "X", "9999,99", "999999,99", "T1", "UN", "0"); }, ECF_OK},
      {"payment of 9999999999", closed_then([] {
         EXPECT_EQ(ecf_VendaItem("789", "X", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
       }),
       0, [] { return ecf_Pagamento("1", "DINHEIRO", "9999999999"); }, ECF_OK},
  };
  for (const Case& c : cases) {
    Restart("");
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK) << c.name;
    c.before();
    now += c.later;
    EXPECT_EQ(c.refused(), c.status) << c.name;
  }
}

// A grand total one sale short of its register's width: the sale is refused, and the total
// stays where it was.
TEST_F(FiscalMode, ASaleThatWouldPassTheGrandTotalsRegisterIsRefused) {
  ecfsim::FiscalMemory memory;
  memory.tax_rates[1] = {1800, 'T'};
  memory.counters.grand_total = memory.grand_total_at_z = ecfsim::kMaxTotal - 999;
  const std::string state = home + "/fiscal.state";
  std::string error;
  ASSERT_TRUE(ecfsim::WriteFileAtomically(state, ecfsim::SaveMemory(memory), &error)) << error;
  Restart(state);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ecfsim::kTotalFull);
  EXPECT_EQ(Register("001"), "001=00000000999999999999999000");
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "9,99", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(Register("001"), "001=00000000999999999999999999");
}

// The reply of a sale is lost after the printer carried it out: the driver gives 10, and the
// registers tell the program that the item is on the receipt, so it does not sell it again.
TEST_F(FiscalMode, ASaleWhoseReplyIsLostIsFoundInTheRegisters) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  const std::string items_before = Register("022");
  const std::string receipts_before = Register("002");
  printer.SetLostReply("05", 1);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "1,000", "8,49", "T1", "UN", "0"), ECF_REPLY_INCOMPLETE);
  EXPECT_EQ(items_before, "022=00000000000000000000000001");
  EXPECT_EQ(receipts_before, "002=00000000000000000000000001");
  EXPECT_EQ(Register("002"), "002=00000000000000000000000002");  // a new receipt was opened
  EXPECT_EQ(Register("022"), "022=00000000000000000000000001");  // with the item on it
  EXPECT_EQ(Register("020"), "020=00000000000000000000000849");
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "8,49"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);
}

// Every document takes the next operation number, which its register (009) gives and the roll
// prints; the receipt counter (002) numbers receipts alone, and a reprint takes no number.
TEST_F(FiscalMode, EveryDocumentTakesTheNextOperationNumber) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();  // 1: a receipt
  EXPECT_EQ(Register("009"), "009=00000000000000000000000001");
  EXPECT_EQ(CashSlip("10,00"), ECF_OK);  // 2: its slip
  EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
  EXPECT_EQ(ecf_VinculadoNSeq("1", "01", "SEGUNDA VIA"), ECF_OK);  // its reprint: no number
  EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
  EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK);          // 3: an X report
  EXPECT_EQ(Sangria(), ECF_OK);                      // 4: a non-linked document
  EXPECT_EQ(ecf_LinhasLivres("4", "MESA"), ECF_OK);  // 5: a management report
  EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);  // 6
  EXPECT_EQ(ecf_CancelaCupom(""), ECF_OK);  // in progress: no document of its own
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);  // 7
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "10,00"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom(""), ECF_OK);
  EXPECT_EQ(ecf_CancelaCupom(""), ECF_OK);   // 8: cancelling a closed receipt
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);  // 9: the Z report
  EXPECT_EQ(Register("009"), "009=00000000000000000000000009");
  EXPECT_EQ(Register("002"), "002=00000000000000000000000003");
  EXPECT_EQ(Register("016"), "016=00000000000000000000000001");
  const std::string roll = printer.PaperRoll();
  for (int n = 1; n <= 9; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "\nOPERATION %06d ", n);
    EXPECT_NE(roll.find(line), std::string::npos) << line << "\n" << roll;
  }
  EXPECT_EQ(roll.find("OPERATION 000010"), std::string::npos);
  EXPECT_NE(roll.find("\nREPRINT OF OPERATION 000002 "), std::string::npos) << roll;
  EXPECT_NE(roll.find("OPERATIONS                                000009\n"), std::string::npos);
  EXPECT_NE(roll.find("MANAGEMENT REPORTS                        000001\n"), std::string::npos);
}

// The program does not set the printer's date: after a Z report the date stays the printer's,
// and the next day's sales carry it. Summer time is what it sets: an hour, printed, and never
// behind what was printed.
TEST_F(FiscalMode, TheDateIsNotTheProgramsToSetButSummerTimeIs) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  ZReport();
  EXPECT_EQ(ecf_ProgramaRelogio("0", "13032031", "080000"), ecfsim::kClockNotSettable);
  EXPECT_EQ(Value("050"), 14122026);
  EXPECT_EQ(ecf_ProgramaRelogio("2", "", ""), ecfsim::kSummerTimeAlready);
  EXPECT_EQ(ecf_ProgramaRelogio("1", "", ""), ECF_OK);
  EXPECT_EQ(Value("051"), 110000);
  EXPECT_EQ(Value("054"), 1);
  EXPECT_EQ(ecf_ProgramaRelogio("2", "", ""), ecfsim::kClockBeforeLastZ);
  EXPECT_EQ(Value("051"), 110000);
  now += kDay;
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "10,00"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom(""), ECF_OK);
  EXPECT_EQ(ecf_ProgramaRelogio("2", "", ""), ecfsim::kClockOnlyAfterZ);
  const std::string roll = printer.PaperRoll();
  EXPECT_NE(roll.find("[SUMMER TIME ON 14/12/2026 11:00:00]"), std::string::npos) << roll;
  EXPECT_NE(roll.find("OPERATION 000003             15/12/2026 11:00:00\n"), std::string::npos)
      << roll;
  EXPECT_EQ(roll.find("2031"), std::string::npos);
}

// Free text is printed inside a management report, which takes an operation number; the roll
// shows what the count covers, never what an earlier frame left in the text area.
TEST_F(FiscalMode, FreeLinesPrintInAManagementReportWhatTheCountCovers) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();  // the sale leaves its fields in the driver's frame
  EXPECT_EQ(ecf_LinhasLivres("20", "MESA 12 CONFERENCIA"), ECF_OK);
  EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
  EXPECT_EQ(Value("009"), 2);
  const std::string roll = printer.PaperRoll();
  EXPECT_NE(roll.find("MANAGEMENT REPORT\nMESA 12 CONFERENCIA\nEND OF MANAGEMENT REPORT\n"),
            std::string::npos)
      << roll;
  EXPECT_EQ(roll.find("CONFERENCIA "), std::string::npos) << roll;
}

// A raw X reading through the console's call: the real X report of the memory, answered "OK",
// or the refusal when the printer refuses it; any other raw command is refused.
TEST_F(FiscalMode, ARawXReadingIsTheRealXReport) {
  const std::string capture = home + "/velmora.txt";
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  ZReport();
  EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", capture.c_str()), ECF_OK);
  EXPECT_EQ(ReadFile(capture), "EmiteLeituraX;\r\nOK\r\n");
  const std::string roll = printer.PaperRoll();
  EXPECT_NE(roll.find("X REPORT\nGRAND TOTAL AT LAST Z                      10,00\n"
                      "GRAND TOTAL                                10,00\n"),
            std::string::npos)
      << roll;
  EXPECT_EQ(roll.find("000000012345"), std::string::npos) << roll;
  EXPECT_EQ(Value("005"), 1);

  now += kDay;
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", capture.c_str()), ECF_OK);
  EXPECT_EQ(ReadFile(capture), "EmiteLeituraX;\r\nREFUSED D: a receipt is open\r\n");
  EXPECT_EQ(Value("005"), 1);
}

// The grand total is kept at every Z report: this Z's is the last one's and the day's gross
// sales (surcharges in them), and a memory that breaks it, or holds one of the contradictions a
// hand-made file can hold with a good checksum, is refused at start.
TEST_F(FiscalMode, TheGrandTotalIsKeptAtEachZAndContradictoryFilesAreRefused) {
  const std::string state = home + "/fiscal.state";
  Restart(state);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  ZReport();
  now += kDay;
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "2,000", "10,00", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"), ECF_OK);
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "20,50"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom(""), ECF_OK);
  EXPECT_EQ(Value("010"), 2050);  // the day's gross
  ZReport();
  EXPECT_EQ(Value("055"), 3050);  // 10,00 + 20,50
  EXPECT_EQ(Value("001"), 3050);
  EXPECT_NE(printer.PaperRoll().find("GRAND TOTAL AT LAST Z                      10,00\n"
                                     "GRAND TOTAL                                30,50\n"),
            std::string::npos)
      << printer.PaperRoll();
  ecf_FinalizaDLL();
  printer.Stop();

  // A receipt of 10,00 in progress after a Z report: what a printer could hold.
  ecfsim::FiscalMemory good;
  good.tax_rates[1] = {1800, 'T'};
  good.payment_forms[1] = "DINHEIRO";
  good.last_z_date = 20261213;
  good.day_date = 20261214;
  good.last_document = 20261214100000;
  good.receipt.phase = ecfsim::Phase::kItems;
  good.receipt.number = 2;
  good.receipt.operation = 3;
  good.receipt.items.push_back({1, "", "PAO", "UN", 1, 1000, 10000, 1000, 0, false});
  good.counters.receipts = 2;
  good.counters.z_reports = 1;
  good.counters.operations = 3;
  good.counters.grand_total = 3000;
  good.grand_total_at_z = 2000;
  good.day.gross = 1000;
  const auto closed = [](ecfsim::FiscalMemory* m, int64_t paid, int64_t share) {
    m->receipt.phase = ecfsim::Phase::kClosed;
    m->receipt.payments = {{1, paid, false}};
    m->receipt.by_tax = {{1, share}};
    m->day.by_tax = {{1, 1000}};
  };
  using Mutation = std::function<void(ecfsim::FiscalMemory*)>;
  const std::pair<const char*, Mutation> contradictions[] = {
      {"a grand total raised by 0,90",
       [](ecfsim::FiscalMemory* m) { m->counters.grand_total += 90; }},
      {"day sales with a receipt counter of 0",
       [](ecfsim::FiscalMemory* m) {
         m->receipt = ecfsim::Receipt();
         m->counters.receipts = 0;
         m->counters.operations = 1;
         m->day.by_tax = {{1, 1000}};
       }},
      {"a closed receipt paid less than its total",
       [&closed](ecfsim::FiscalMemory* m) { closed(m, 500, 1000); }},
      {"tax shares that do not add up to the receipt's total",
       [&closed](ecfsim::FiscalMemory* m) { closed(m, 1000, 900); }},
      {"a slip open with no slip printed",
       [&closed](ecfsim::FiscalMemory* m) {
         closed(m, 1000, 1000);
         m->linked_open = true;
       }},
      {"the day's date before the last Z's",
       [](ecfsim::FiscalMemory* m) { m->day_date = 20261212; }},
  };
  for (const auto& c : contradictions) {
    ecfsim::FiscalMemory bad = good;
    c.second(&bad);
    const std::string text = ecfsim::SaveMemory(bad);
    WriteFile(state, text);
    ExpectRefused(state, "impossible content");
    EXPECT_EQ(ReadFile(state), text) << c.first;
  }
  ecfsim::FiscalMemory closed_receipt = good;  // each case breaks one thing of a good memory
  closed(&closed_receipt, 1000, 1000);
  for (const ecfsim::FiscalMemory& m : {good, closed_receipt}) {
    Restart(StateWith(m));
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
    EXPECT_EQ(ecf_CancelaCupom(""), ECF_OK);  // stored, and read again at the next start
    Restart(state);
  }
}

// One state file, one printer: the lock is on the file itself, so a hard link does not make a
// second memory of it. A file with two names is refused at start (each write replaces the file
// and would leave the other name an old memory); a name linked while a printer runs is refused
// to a second printer, before and after the first one's writes.
TEST_F(FiscalMode, AHardLinkToTheStateFileIsNoSecondMemory) {
  const std::string state = home + "/fiscal.state";
  const std::string other = home + "/other.state";
  Restart(state);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  ASSERT_EQ(link(state.c_str(), other.c_str()), 0);
  for (int sale = 0; sale < 2; ++sale) {
    ecfsim::FiscalPrinter second;
    std::string error;
    EXPECT_FALSE(second.UseStateFile(other, &error));
    EXPECT_NE(error.find("in use by another ecfsim"), std::string::npos) << error;
    EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "1,000", "5,00", "T1", "UN", "0"), ECF_OK);
  }
  ecf_FinalizaDLL();
  printer.Stop();
  std::string error;
  ASSERT_TRUE(printer.EnableFiscal("", &error)) << error;  // the first printer lets go
  ecfsim::FiscalPrinter third;
  ASSERT_EQ(unlink(state.c_str()), 0);
  ASSERT_EQ(link(other.c_str(), state.c_str()), 0);
  EXPECT_FALSE(third.UseStateFile(state, &error));
  EXPECT_NE(error.find("has 2 names (hard links)"), std::string::npos) << error;
}

// A day of one non-linked document is a day: its Z report is due the next day, closes that day
// and carries its amount; made after midnight, it prints the day it closes and when it was made.
TEST_F(FiscalMode, ANonLinkedDocumentOpensTheDayAndItsZReportPrintsTheDayItCloses) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_FormaPagamento("1", "DINHEIRO"), ECF_OK);
  EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ECF_OK);
  EXPECT_EQ(Sangria(), ECF_OK);
  now += kDay;  // 15/12 10:00
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ecfsim::kZPending);
  EXPECT_EQ(ecf_Relatorio_XZ("1"), ECF_OK);
  EXPECT_EQ(Register("053"), "053=00000000000000000014122026");
  const std::string roll = printer.PaperRoll();
  EXPECT_NE(roll.find("OPERATION 000002             15/12/2026 10:00:00\n"), std::string::npos)
      << roll;
  EXPECT_NE(roll.find("DAY                                   14/12/2026\n"), std::string::npos);
  EXPECT_NE(roll.find("DAY 14/12/2026 CLOSED"), std::string::npos);
  EXPECT_NE(roll.find("NON-LINKED DOCUMENTS                        5,00\n"), std::string::npos);
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
  EXPECT_EQ(Register("015"), "015=00000000000000000000000000");  // the new day has none
}

// The tax of a receipt whose base passes 64 bits once multiplied by its rate: printed right.
TEST_F(FiscalMode, TheTaxOfAHugeReceiptIsComputedWide) {
  ecfsim::FiscalMemory memory;
  memory.tax_rates[1] = {9999, 'T'};
  memory.payment_forms[1] = "DINHEIRO";
  ecfsim::Item item;
  item.number = 1;
  item.tax = 1;
  item.quantity = ecfsim::kMaxQuantity;
  item.unit_price = ecfsim::kMaxUnitPrice;
  item.total = ecfsim::kMaxItemTotal;  // 9.999.998.990,00
  item.description = "X";
  ecfsim::Receipt& r = memory.receipt;
  r.phase = ecfsim::Phase::kPaid;
  r.number = 1;
  r.operation = 1;
  r.items.push_back(item);
  r.surcharge = 999000000000000;  // as a thousand surcharges of the widest field would
  r.payments.push_back({1, ecfsim::kMaxFieldAmount, false});
  memory.counters.receipts = memory.counters.operations = 1;
  memory.counters.grand_total = memory.day.gross = item.total + r.surcharge;
  memory.day.surcharges = r.surcharge;
  memory.day_date = 20261214;
  memory.last_document = 20261214100000;
  Restart(StateWith(memory));
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);
  const std::string roll = printer.PaperRoll();
  // 9.999.999.998.990,00 at 99,99 %, truncated to the cent.
  EXPECT_NE(roll.find("9.999.999.998.990,00 9.998.999.998.990,10\n"), std::string::npos) << roll;
  EXPECT_EQ(Register("031"), "031=00000000000999999999899000");
}

// A roll that cannot be written (a full disk) is paper out: the next document is refused, the
// status read says so, the registers still answer; a new roll ends it.
TEST_F(FiscalMode, ARollThatCannotBeWrittenIsPaperOut) {
  ASSERT_TRUE(printer.SetRollFile("/dev/full"));
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_FormaPagamento("1", "DINHEIRO"), ECF_OK);  // printed as far as the paper went
  EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ecfsim::kPaperOut);
  EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ecfsim::kPaperOut);
  EXPECT_EQ(ecf_EstadoImpressora(), ecfsim::kPaperOut);
  EXPECT_EQ(Register("002"), "002=00000000000000000000000000");
  EXPECT_TRUE(printer.fiscal()->Memory().tax_rates.empty());
  ASSERT_TRUE(printer.SetRollFile(home + "/roll.txt"));
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ECF_OK);
}

// The state file through a symbolic link: the memory is written to the file the link names (the
// link stays), the lock is that file's whatever name reached it, and a link to nothing is refused
// instead of starting a new memory in its place.
TEST_F(FiscalMode, AStateFileReachedThroughALinkIsTheLinkedFile) {
  const std::string real = home + "/real.state";
  const std::string link = home + "/link.state";
  Restart(real);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  ecf_FinalizaDLL();
  printer.Stop();
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  Restart(link);
  ecfsim::FiscalPrinter second;
  std::string error;
  EXPECT_FALSE(second.UseStateFile(real, &error));
  EXPECT_NE(error.find("in use by another ecfsim"), std::string::npos) << error;
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "1,000", "5,00", "T1", "UN", "0"), ECF_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  Restart(real);  // the sale through the link is in the file
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(Register("001"), "001=00000000000000000000001500");

  const std::string dangling = home + "/dangling.state";
  ASSERT_EQ(symlink((home + "/not-mounted/fiscal.state").c_str(), dangling.c_str()), 0);
  ExpectRefused(dangling, "symbolic link to a file that does not exist");
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(home + "/dangling.state.lock"));
}

// A state file altered by hand or damaged is refused, even where it still parses; one written by
// the previous version (no checksum) is read and written again with one.
TEST_F(FiscalMode, AnAlteredStateFileIsRefusedAndAnOldOneIsMigrated) {
  const std::string state = home + "/fiscal.state";
  Restart(state);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  ClosedReceipt();
  EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK);
  ecf_FinalizaDLL();
  printer.Stop();
  const std::string good = ReadFile(state);
  ASSERT_NE(good.find("\nchecksum "), std::string::npos) << good;

  const auto line_removed = [&good](const std::string& key) {
    const size_t at = good.find("\n" + key + " ");
    return good.substr(0, at + 1) + good.substr(good.find('\n', at + 1) + 1);
  };
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } damaged[] = {
      {"grand total 10,00 made 90,00",
       [&good] {
         std::string t = good;
         t.replace(t.find(" 1000 ", t.find("\ncounters ")), 6, " 9000 ");
         return t;
       }(),
       "checksum does not match"},
      {"the day line deleted", line_removed("day"), "checksum does not match"},
      {"the first line and end alone", "ecfsim-fiscal-memory 3\nend\n", "no checksum"},
      {"the checksum line deleted", line_removed("checksum"), "no checksum"},
  };
  for (const auto& d : damaged) {
    WriteFile(state, d.text);
    ExpectRefused(state, d.why);
    EXPECT_EQ(ReadFile(state), d.text) << d.name;  // left as it is
  }

  // The first format: magic 1, no checksum line, no operation counter (the last field of the
  // counters and receipt lines), none of the lines later versions added.
  std::string old = good;
  old.replace(0, old.find('\n'), "ecfsim-fiscal-memory 1");
  old = old.substr(0, old.find("checksum ")) + "end\n";
  for (const char* key : {"\nsummer_time ", "\nreport_open ", "\nreprint_slip ",
                          "\nauthentication ", "\nmanagement_reports ", "\ngrand_total_at_z "}) {
    const size_t at = old.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    old.erase(at, old.find('\n', at + 1) - at);
  }
  for (const char* key : {"\ncounters ", "\nreceipt "}) {
    const size_t end = old.find('\n', old.find(key) + 1);
    const size_t last = old.rfind(' ', end);
    old.erase(last, end - last);
  }
  WriteFile(state, old);
  Restart(state);
  const std::string rewritten = ReadFile(state);
  EXPECT_EQ(rewritten.rfind("ecfsim-fiscal-memory 3\n", 0), 0u) << rewritten;
  EXPECT_NE(rewritten.find("\nchecksum "), std::string::npos) << rewritten;
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(Register("009"), "009=00000000000000000000000002");
  EXPECT_EQ(Register("001"), "001=00000000000000000000001000");
}

// A clock offset that is not a date (a hand-edited or damaged file with a valid checksum) is
// refused at load.
TEST_F(FiscalMode, AStateFileWhoseClockIsNoDateIsRefused) {
  ecfsim::FiscalMemory memory;
  memory.clock_offset_s = 99999999999;
  ExpectRefused(StateWith(memory), "clock offset");
  memory.clock_offset_s = -ecfsim::kMaxClockOffset;
  Restart(StateWith(memory));
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(Register("050").substr(26), "1926");  // a hundred years back
}

}  // namespace
}  // namespace tamrisk::e2e
