// The paper roll: readable lines for what the printer accepted.
#include <gtest/gtest.h>

#include <unistd.h>

#include "paper_roll.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using simtest::BuildFrame;

struct RollCase {
  std::string frame;
  std::string lines;
};

TEST(PaperRollTest, EachCommandPrintsItsFieldsTrimmed) {
  const std::string long_text(60, 'x');
  const RollCase cases[] = {
      {BuildFrame("05", {"7891234", "COFFEE 500G", "1,000", "3,50", "T1", "UN", "0"}),
       "ITEM 7891234 COFFEE 500G 1,000 x 3,50 T1\n"},
      {BuildFrame("09", {"CLOSE"}), "RECEIPT CLOSED CLOSE\n"},
      {BuildFrame("08", {"1"}), "X/Z REPORT mode 1\n"},
      {BuildFrame("10", {"1", "CASH", "10,00"}), "PAYMENT 01 CASH 10,00\n"},
      {BuildFrame("19", {"", "DISC", "1,00"}), "DISCOUNT DISC 1,00\n"},
      {BuildFrame("13", {"1", "SHOP", "", "STREET 1", "", ""}), "[CLICHE 1]\nSHOP\nSTREET 1\n"},
      {BuildFrame("02", {"1"}), ""},  // a sensor read prints nothing
      {BuildFrame("04", {"1"}), ""},
      {std::string("\x1b"
                   "f600014") +
           "EmiteLeituraX;",
       "VELMORA EmiteLeituraX;\nX READING\nGRAND TOTAL 000000012345\n"},
      {std::string("\x1b"
                   "f600005") +
           "Aviso",
       "VELMORA Aviso\n"},
      // A reading is printed unless its mode sends it to the computer.
      {BuildFrame("16", {"1", "01122026", "14122026", "0"}),
       "READING MODE 1 FROM 01122026 TO 14122026\nGRAND TOTAL 000000012345\n"},
      {BuildFrame("16", {"4", "01122026", "14122026", "0"}), ""},
      // A long text wraps at the roll's width, between words where it can.
      {BuildFrame("12", {long_text}),
       "ADVERTISING\n" + long_text.substr(0, 48) + "\n" + long_text.substr(48) + "\n"},
      {BuildFrame("05", {"7891234", "RICE TYPE 1 5KG", "1,000", "23,90", "T1", "UN", "0"}),
       "ITEM 7891234 RICE TYPE 1 5KG 1,000 x 23,90 T1\n"},
      {BuildFrame("05", {"7891234", "RICE TYPE 1 5KG WHITES", "1,000", "23,90", "T1", "UN", "0"}),
       "ITEM 7891234 RICE TYPE 1 5KG WHITES 1,000 x\n23,90 T1\n"},
  };
  for (const RollCase& c : cases) {
    EXPECT_EQ(ecfsim::RollLines(c.frame), c.lines) << c.frame.substr(0, 4);
  }
}

// Free lines print the text their count covers, up to a zero byte: never what an earlier frame
// left in the rest of the 410-byte area.
TEST(PaperRollTest, FreeLinesPrintWhatTheCountCovers) {
  const auto free_lines = [](const std::string& count, const std::string& area) {
    std::string frame = BuildFrame("48", {count, ""});
    frame.replace(7, area.size(), area);
    return ecfsim::RollLines(frame);
  };
  const std::string left = std::string("MESA 12 CONFERENCIA") + '\0' + "1 10,00T1UN0";
  EXPECT_EQ(free_lines("020", left), "FREE LINES 020\nMESA 12 CONFERENCIA\n");
  EXPECT_EQ(free_lines("007", left), "FREE LINES 007\nMESA 12\n");
  EXPECT_EQ(free_lines("000", left), "FREE LINES 000\n");
  EXPECT_EQ(free_lines("-05", left), "FREE LINES -05\n");
}

// The check frames print their texts, each on a line; the extended form of "34" is told from the
// short one by its length, and its fields lie elsewhere.
TEST(PaperRollTest, ChecksPrintTheirTextsInEitherForm) {
  const std::string texts = std::string(8, ' ') + "123,45" + "CENTO E VINTE" +
                            std::string(17, ' ') + "FULANO" + std::string(14, ' ') +
                            std::string(30, ' ') + "    SP" + "14/12/2026" + std::string(5, ' ') +
                            "OBS" + std::string(14, ' ');
  const std::string short_form = "\x1b"
                                 "f34" +
                                 std::string(30, '0') + texts + " 12";
  const std::string extended = "\x1b"
                               "f34" +
                               std::string(49, '0') + texts + "  5" + "0";
  const std::string check2 = "\x1b"
                             "f58" +
                             std::string(63, '0') + std::string(10, ' ') + "9,99" + "NOVE" +
                             std::string(26 + 20 + 30, ' ') + "MSG" +
                             std::string(37 + 20 + 6 + 15 + 17, ' ') + "  5" + "0" + "BANCO" +
                             std::string(15 + 50 + 8 + 4, ' ') + "007" + "CONTA" +
                             std::string(5, ' ') + "045";
  ASSERT_EQ(short_form.size(), 169u);
  ASSERT_EQ(extended.size(), 189u);
  ASSERT_EQ(check2.size(), 361u);
  const std::string lines = "CHECK 123,45\nCENTO E VINTE\nFULANO\nSP\n14/12/2026\nOBS\n";
  EXPECT_EQ(ecfsim::RollLines(short_form), lines);
  EXPECT_EQ(ecfsim::RollLines(extended), lines);
  EXPECT_EQ(ecfsim::RollLines(check2), "CHECK 2 9,99\nNOVE\nMSG\nBANCO\nCONTA\n");
}

TEST(PaperRollTest, PrinterRollsOnlyAcceptedCommandsAndMirrorsThemToAFile) {
  ecfsim::SimPrinter printer;
  ASSERT_TRUE(printer.Start());
  const std::string path = simtest::TempFile("roll");
  ASSERT_TRUE(printer.SetRollFile(path));
  printer.SetStatus("07", 0x2A);  // refused: nothing printed
  for (const std::string& frame :
       {BuildFrame("11", {}), BuildFrame("07", {"X"}), BuildFrame("46", {})}) {
    simtest::TestLine line(printer.device_path());
    ASSERT_TRUE(line.Send(frame));
    EXPECT_EQ(line.Read(1).size(), 1u);
  }
  EXPECT_EQ(printer.PaperRoll(), "HEADER\nPAPER CUT\n");
  EXPECT_EQ(simtest::ReadFile(path), printer.PaperRoll());
  unlink(path.c_str());
}

// The roll in memory holds the printed bytes; its file is for people and tests, so it holds the
// characters those bytes print as: a description sent as UTF-8 shows there as the wrong letters.
TEST(PaperRollTest, TheRollFileHoldsTheBytesDecodedFromWindows1252) {
  ecfsim::SimPrinter printer;
  ASSERT_TRUE(printer.Start());
  const std::string path = simtest::TempFile("roll");
  ASSERT_TRUE(printer.SetRollFile(path));
  for (const std::string& text : {std::string("A\xC7\xDA"
                                              "CAR \x80 1"),
                                  std::string("CAF\xC3\x89")}) {
    simtest::TestLine line(printer.device_path());
    ASSERT_TRUE(line.Send(BuildFrame("12", {text})));
    EXPECT_EQ(line.Read(1), "!");
  }
  EXPECT_EQ(printer.PaperRoll(), "ADVERTISING A\xC7\xDA"
                                 "CAR \x80 1\nADVERTISING CAF\xC3\x89\n");
  EXPECT_EQ(simtest::ReadFile(path), "ADVERTISING AÇÚCAR € 1\nADVERTISING CAFÃ‰\n");
  unlink(path.c_str());
}

// The file names a reason when it cannot be opened.
TEST(PaperRollTest, ARollOrRecordingThatCannotOpenSaysWhy) {
  ecfsim::SimPrinter printer;
  std::string error;
  EXPECT_FALSE(printer.SetRollFile("/nonexistent-folder/roll.txt", &error));
  EXPECT_EQ(error, "cannot open /nonexistent-folder/roll.txt: No such file or directory");
  EXPECT_FALSE(printer.SetRecordFile("/nonexistent-folder/frames.hex", &error));
  EXPECT_EQ(error, "cannot open /nonexistent-folder/frames.hex: No such file or directory");
}

}  // namespace
