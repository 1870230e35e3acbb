// A whole fiscal receipt, an X report and a linked document, on each link, byte for byte.
#include <functional>

#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

// Step pairs one driver call with the frames the simulated printer must get for it. The test
// appends these frames in step order, so the order of ReceiptSteps is the order expected on the
// wire.
struct Step {
  std::function<int()> call;
  std::vector<std::string> frames;  // what the printer receives for it
};

std::vector<Step> ReceiptSteps() {
  // item builds the expected item-sale frame from fixed-width fields: code left-aligned in 13
  // characters, description in 62, quantity right-aligned in 7 and price in 9. The literal tax,
  // unit and last fields match the arguments each VendaItem call passes.
  auto item = [](const char* code, const char* desc, const char* qty, const char* price) {
    return Hdr("05") + Left(code, 13) + Left(desc, 62) + Right(qty, 7) + Right(price, 9) + "T1" +
           "UN" + "0";
  };
  // All steps run in one session in this order, so moving a step moves its frames in the expected
  // list too.
  return {
      {[] { return ecf_AbreGaveta(); }, {Hdr("01")}},
      {[] { return ecf_ImprimeCabecalho(); }, {Hdr("11")}},
      {[] { return ecf_FormaPagamento("1", "DINHEIRO"); }, {Hdr("23") + "01" + "DINHEIRO  "}},
      {[] { return ecf_CargaAliquota("1", "1800"); }, {Hdr("15") + "01" + "1800"}},
      {[] {
         return ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN",
                              "0");
       },
       {item("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90")}},
      {[] {
         return ecf_VendaItem("7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49", "T1", "UN",
                              "0");
       },
       {item("7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49")}},
      {[] {
         return ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T1", "UN",
                              "0");
       },
       {item("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75")}},
      {[] { return ecf_CancelaItem("2"); }, {Hdr("17") + "  2"}},
      {[] { return ecf_DescontoItem("0", "DESC ITEM", "1,00"); },
       {Hdr("20") + "0" + "DESC ITEM " + "     1,00"}},
      {[] { return ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"); },
       {Hdr("18") + "0" + "ACRESCIMO " + "      0,50"}},
      {[] { return ecf_DescontoSubtotal("DESCONTO", "2,00"); },
       {Hdr("19") + "0" + "DESCONTO  " + "      2,00"}},
      {[] { return ecf_Pagamento("1", "DINHEIRO", "50,00"); },
       {Hdr("10") + "01" + "DINHEIRO  " + "     50,00"}},
      {[] { return ecf_FechaCupom("OBRIGADO"); }, {Hdr("09") + "OBRIGADO"}},
      // The X report with mode '1' is followed by one status poll, answered at once.
      {[] { return ecf_Relatorio_XZ("1"); }, {Hdr("08") + "1", Hdr("00")}},
      {[] {
         // The expected frame right-aligns the document number in 16 characters, the amount in 9
         // and the name in 20, and pads the text to 800 characters.
         return ecf_Vinculado("01", "123456", "50,00", "CARTAO", "1", "COMPROVANTE", "01", "02");
       },
       {Hdr("50") + "01" + Right("123456", 16) + "    50,00" + Right("CARTAO", 20) + "1" +
        Left("COMPROVANTE", 800) + "01" + "02"}},
      {[] { return ecf_FinalizaRelatorio(); }, {Hdr("45")}},
  };
}

// The bool parameter picks the link: true uses the fiscal library, false the serial port, as the
// instance names show.
class Receipt : public DriverOnPty, public ::testing::WithParamInterface<bool> {};

TEST_P(Receipt, EveryFrameArrivesExactlyAndIsAccepted) {
  // The link is chosen before the open.
  UseFiscalLibrary(GetParam());
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  std::vector<std::string> expected;
  int n = 0;
  for (const Step& step : ReceiptSteps()) {
    EXPECT_EQ(step.call(), ECF_OK) << "step " << n;
    expected.insert(expected.end(), step.frames.begin(), step.frames.end());
    // Waiting for the running total after each step keeps a late frame from being counted for the
    // next step. For example, the X report step adds two frames, the report and its poll.
    ASSERT_TRUE(printer.WaitForFrames(expected.size(), 2000)) << "step " << n;
    ++n;
  }
  std::vector<std::string> frames = printer.Frames();
  // The count must match exactly, so an extra frame fails the test as surely as a wrong byte.
  ASSERT_EQ(frames.size(), expected.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], expected[i]) << "frame " << i;
  // Besides the frames, the item's description must reach the simulated paper.
  EXPECT_NE(printer.PaperRoll().find("ARROZ TIPO 1 5KG"), std::string::npos);
}

TEST_P(Receipt, RefusedCommandReturnsThePrintersStatus) {
  UseFiscalLibrary(GetParam());
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  // The printer refuses command 09 with status 0x12, and the call hands back that status
  // unchanged.
  printer.SetStatus("09", 0x12);
  EXPECT_EQ(ecf_FechaCupom("X"), 0x12);
  printer.SetStatus("08", 0x00);
  EXPECT_EQ(ecf_Relatorio_XZ("1"), 0);  // a refused report is not followed by polls
  ASSERT_TRUE(printer.WaitForFrames(2, 2000));
  // Exactly two frames, the refused close and the report, show that no status poll followed the
  // report.
  EXPECT_EQ(printer.FrameCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Links, Receipt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Library" : "Serial";
                         });

}  // namespace
}  // namespace tamrisk::e2e
