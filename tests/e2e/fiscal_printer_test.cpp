// A point-of-sale program through the driver against the simulated printer's fiscal mode: the
// refusals come back as the printer's status bytes, and the registers hold the real totals.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>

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

  // Tables loaded and one receipt of 10,00 paid in cash (form 01) and closed.
  static void ClosedReceipt() {
    EXPECT_EQ(ecf_FormaPagamento("1", "DINHEIRO"), ECF_OK);
    EXPECT_EQ(ecf_FormaPagamento("2", "CARTAO"), ECF_OK);
    EXPECT_EQ(ecf_CargaAliquota("1", "1800"), ECF_OK);
    EXPECT_EQ(ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"), ECF_OK);
    EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "10,00"), ECF_OK);
    EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);
  }
  static int CashSlip(const char* amount) {
    return ecf_Vinculado("01", "000123", amount, "DINHEIRO", "1", "COMPROVANTE", "01", "01");
  }

  std::atomic<int64_t> now{kMonday};

  std::string Register(const char* number) {
    char text[31];
    EXPECT_EQ(ecf_LeRegistrador(number, text), ECF_OK) << number;
    return text;
  }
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
       [] { return ecf_CargaAliquota("1", "0700"); }, ecfsim::kTaxRatesLocked},
      {"slip for a form the receipt was not paid by", closed_then(nullptr), 0,
       [] { return ecf_Vinculado("02", "1", "10,00", "CARTAO", "1", "T", "01", "01"); },
       ecfsim::kNoPaymentToLink},
      {"slip above its payment", closed_then(nullptr), 0, [] { return CashSlip("99,00"); },
       ecfsim::kLinkedAbovePayment},
      {"more slips than payments",
       closed_then([] {
         EXPECT_EQ(CashSlip("10,00"), ECF_OK);
         EXPECT_EQ(ecf_FinalizaRelatorio(), ECF_OK);
       }),
       0, [] { return CashSlip("1,00"); }, ecfsim::kNoPaymentToLink},
      {"sale on the next day before the Z report", closed_then(nullptr), kDay,
       [] { return ecf_VendaItem("789", "ARROZ", "1,000", "10,00", "T1", "UN", "0"); },
       ecfsim::kZPending},
      {"clock set behind the last receipt", closed_then(nullptr), 0,
       [] { return ecf_ProgramaRelogio("0", "14122001", "100000"); }, ecfsim::kClockBeforeLastZ},
      {"cancel the last receipt after an X report",
       closed_then([] { EXPECT_EQ(ecf_Relatorio_XZ("0"), ECF_OK); }), 0,
       [] { return ecf_CancelaCupom(""); }, ecfsim::kNothingToActOn},
      {"cancel the last receipt after its slip",
       closed_then([] {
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
  memory.counters.grand_total = ecfsim::kMaxTotal - 999;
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
  EXPECT_EQ(ecf_VendaItem("789", "FEIJAO", "1,000", "8,49", "T1", "UN", "0"),
            ECF_REPLY_INCOMPLETE);
  EXPECT_EQ(items_before, "022=00000000000000000000000001");
  EXPECT_EQ(receipts_before, "002=00000000000000000000000001");
  EXPECT_EQ(Register("002"), "002=00000000000000000000000002");  // a new receipt was opened
  EXPECT_EQ(Register("022"), "022=00000000000000000000000001");  // with the item on it
  EXPECT_EQ(Register("020"), "020=00000000000000000000000849");
  EXPECT_EQ(ecf_Pagamento("1", "DINHEIRO", "8,49"), ECF_OK);
  EXPECT_EQ(ecf_FechaCupom("OBRIGADO"), ECF_OK);
}

}  // namespace
}  // namespace tamrisk::e2e
