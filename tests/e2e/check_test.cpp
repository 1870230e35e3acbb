// Checks printed from layout files on disk against the simulated printer, on each link: the frames
// byte for byte, the paper roll, the working copy in the state directory.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

// Two sections in two line-ending styles. ITAU uses LF line ends, a blank before its bracket and
// the short lists of two or three numbers. BRADESCO uses CRLF line ends and long lists with two
// flag digits, plus extra message lines and the bank and account columns.
const char* const kLayout = "; check layouts of the shop\n"
                            " [ITAU]\n"
                            "Valor=5,7\n"
                            "Extenso=12,60,3,70\n"
                            "Favorecido=4,50\n"
                            "Cidade=20,30\n"
                            "Mensagem=1,40\n"
                            "Data=45,52,60\n"
                            "eSpacamento=12\n"
                            "\n"
                            "[BRADESCO]\r\n"
                            "Valor=5,7,1,0\r\n"
                            "Extenso=12,60,3,70,2,1\r\n"
                            "Favorecido=4,50,1,0\r\n"
                            "Cidade=20,30,0,1\r\n"
                            "Mensagem=1,40,0,0\r\n"
                            "Mensagem2=2,40,0,0\r\n"
                            "Mensagem3=3,40,0,0\r\n"
                            "Data=45,52,60\r\n"
                            "eSpacamento=5\r\n"
                            "ColBanco=7\r\n"
                            "ColConta=45\r\n";

// Each test runs twice, with the fiscal library absent or present, against the same layout file in
// the state directory.
class Check : public DriverOnPty, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    layout = home + "/cheques.ini";
    std::ofstream(layout, std::ios::binary) << kLayout;
    chmod(layout.c_str(), 0444);  // read only: the layout file is never written
  }
  // Checks for quorst.ini in the state directory, the working copy whose presence the tests check
  // after each layout read.
  bool CopyExists() const { return access((home + "/quorst.ini").c_str(), F_OK) == 0; }

  std::string layout;
};

TEST_P(Check, BothCommandsPrintFromTheLayoutFile) {
  UseFiscalLibrary(GetParam());
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  // The section is named in lower case here, and the test expects it to match [ITAU].
  EXPECT_EQ(ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "", "SP",
                              "14/12/2026", "OBS", "itau", layout.c_str()),
            ECF_OK);
  // A successful print leaves no working copy behind.
  EXPECT_FALSE(CopyExists());
  EXPECT_EQ(ecf_ImprimeCheque("9,99", "NOVE REAIS", "CICRANO", "", "RJ", "15/12/2026", "",
                              "BRADESCO", layout.c_str()),
            ECF_OK);
  EXPECT_EQ(ecf_ImprimeCheque2("1,00", "UM REAL", "BELTRANO", "", "MENSAGEM UM", "MENSAGEM DOIS",
                               "CAMPINAS", "16/12/2026", "", "BRADESCO", "BANCO", "AGENCIA",
                               "12345678", "0001", "CONTA", layout.c_str()),
            ECF_OK);
  // Text fields in the order and widths the frames carry them: value right in 14, amount in words
  // left in 30, payee left in 20, the fourth argument left in 30, city right in 6 (SP becomes four
  // blanks then SP), date left in 15 and note left in 17.
  const std::string texts1 = Right("123,45", 14) + Left("CENTO E VINTE E TRES REAIS", 30) +
                             Left("FULANO DE TAL", 20) + Left("", 30) + Right("SP", 6) +
                             Left("14/12/2026", 15) + Left("OBS", 17);
  const std::string texts2 = Right("9,99", 14) + Left("NOVE REAIS", 30) + Left("CICRANO", 20) +
                             Left("", 30) + Right("RJ", 6) + Left("15/12/2026", 15) + Left("", 17);
  // BRADESCO's long lists, each written as a three-digit row, a two-digit column and its flags.
  // Valor=5,7,1,0 gives 005 07 1 0, and Extenso=12,60,3,70,2,1 gives 012 60 003 70 2 1.
  const std::string items = "005"
                            "07"
                            "1"
                            "0"
                            "012"
                            "60"
                            "003"
                            "70"
                            "2"
                            "1"
                            "004"
                            "50"
                            "1"
                            "0"
                            "020"
                            "30"
                            "0"
                            "1"
                            "001"
                            "40"
                            "0"
                            "0";
  // ITAU's short lists go out as two digits per number (Valor=5,7 gives 0507), and its spacing 12
  // goes out as " 12". BRADESCO uses the three-digit Data 045052060 and spacing "  5". Command 58
  // adds Mensagem2 and Mensagem3, both message texts, and the bank fields, with ColBanco 7 as 007
  // and ColConta 45 as 045.
  const std::vector<std::string> expected = {
      Hdr("34") + "050712600370045020300140455260" + texts1 + " 12",
      Hdr("34") + items + "045052060" + texts2 + "  5" + "0",
      Hdr("58") + items +
          "002"
          "40"
          "0"
          "0"
          "003"
          "40"
          "0"
          "0"
          "045052060" +
          Right("1,00", 14) + Left("UM REAL", 30) + Left("BELTRANO", 20) + Left("", 30) +
          Left("MENSAGEM UM", 40) + Left("MENSAGEM DOIS", 20) + Right("CAMPINAS", 6) +
          Left("16/12/2026", 15) + Left("", 17) + "  5" + "0" + Left("BANCO", 20) +
          Left("AGENCIA", 50) + "12345678" + "0001" + "007" + Left("CONTA", 10) + "045",
  };
  // One frame per call, three in all, compared byte for byte.
  ASSERT_TRUE(printer.WaitForFrames(3, 2000));
  EXPECT_EQ(printer.Frames(), expected);
  EXPECT_FALSE(CopyExists());
  const std::string roll = printer.PaperRoll();
  // The roll is searched for each piece separately, as consecutive printed lines of one check.
  for (const char* text : {"CHECK 123,45\nCENTO E VINTE E TRES REAIS\nFULANO DE TAL\nSP\n",
                           "CHECK 9,99\nNOVE REAIS\nCICRANO\nRJ\n15/12/2026\n",
                           "CHECK 2 1,00\nUM REAL\nBELTRANO\nMENSAGEM UM\n", "\nCONTA\n"}) {
    EXPECT_NE(roll.find(text), std::string::npos) << text << "\nin the roll:\n" << roll;
  }
}

TEST_P(Check, BadLayoutSendsNothingAndLeavesTheWorkingCopy) {
  UseFiscalLibrary(GetParam());
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  // "ITAU" lays out the short form only: for command "58" its Valor is no list of four.
  EXPECT_EQ(ecf_ImprimeCheque2("", "", "", "", "", "", "", "", "", "ITAU", "", "", "", "", "",
                               layout.c_str()),
            ECF_LAYOUT_VALOR);
  // The failed read leaves the working copy in place.
  EXPECT_TRUE(CopyExists());
  // A section name that is not in the file.
  EXPECT_EQ(ecf_ImprimeCheque("", "", "", "", "", "", "", "NONE", layout.c_str()),
            ECF_LAYOUT_SECTION);
  // A layout path that does not exist.
  EXPECT_EQ(ecf_ImprimeCheque("", "", "", "", "", "", "", "ITAU", (home + "/none.ini").c_str()),
            ECF_FILE_ERROR);
  EXPECT_TRUE(CopyExists());  // left as the failed read before left it
  // A plain status query, so that the frame list shows that only its own frame reached the printer
  // and none of the failed checks sent anything.
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_TRUE(printer.WaitForFrames(1, 2000));
  EXPECT_EQ(printer.Frames(), std::vector<std::string>{Hdr("00")});
}

INSTANTIATE_TEST_SUITE_P(Links, Check, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Instance names: false is the serial link without the library, true is
                           // the library link.
                           return info.param ? "Library" : "Serial";
                         });

// Without ecf_InicializaDLL the test expects a known section to give ECF_NOT_OPEN and leave no
// working copy. An unknown section gives ECF_LAYOUT_SECTION and leaves the copy behind.
TEST_F(DriverOnPty, ClosedDriverReadsTheCheckLayoutAndAnswers2) {
  const std::string path = home + "/cheques.ini";
  std::ofstream(path, std::ios::binary) << kLayout;
  EXPECT_EQ(ecf_ImprimeCheque("", "", "", "", "", "", "", "ITAU", path.c_str()), ECF_NOT_OPEN);
  EXPECT_NE(access((home + "/quorst.ini").c_str(), F_OK), 0);
  EXPECT_EQ(ecf_ImprimeCheque("", "", "", "", "", "", "", "NONE", path.c_str()),
            ECF_LAYOUT_SECTION);
  EXPECT_EQ(access((home + "/quorst.ini").c_str(), F_OK), 0);
  // A closed driver sends no frame at all.
  EXPECT_EQ(printer.FrameCount(), 0u);
}

}  // namespace
}  // namespace tamrisk::e2e
