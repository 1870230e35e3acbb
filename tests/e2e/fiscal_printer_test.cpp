// A point-of-sale program through the driver against the simulated printer's fiscal mode: the
// refusals come back as the printer's status bytes, and the registers hold the real totals.
#include "e2e_fixture.h"
#include "fiscal_status.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

class FiscalMode : public DriverOnPty {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    printer.Stop();
    std::string error;
    ASSERT_TRUE(printer.EnableFiscal("", &error)) << error;
    ASSERT_TRUE(printer.Start(&error)) << error;
    device = printer.device_path();
  }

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

}  // namespace
}  // namespace tamrisk::e2e
