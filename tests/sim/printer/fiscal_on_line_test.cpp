// The fiscal mode over the line: the behaviours of the plain mode keep working in it.
#include <gtest/gtest.h>

#include <string>

#include "fiscal_printer.h"
#include "fiscal_test_support.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using fiscaltest::BuildFrame;
using fiscaltest::Frames;
using fiscaltest::kMonday;
using fiscaltest::Sale;

// The table frames are built once and shared; the sales below are only accepted after they have
// been sent.
const Frames kTables = fiscaltest::Tables();

class FiscalOnLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The clock function pins the printer's time to kMonday, so dates do not depend on the host.
    ASSERT_TRUE(printer_.EnableFiscal("", &error, [] { return kMonday; })) << error;
    ASSERT_TRUE(printer_.Start(&error)) << error;
  }
  // Each call opens a fresh line, sends one frame and reads up to max bytes, waiting first_ms for
  // the first byte; the line closes when it goes out of scope.
  std::string Exchange(const std::string& frame, size_t max = 64, int first_ms = 3000) {
    simtest::TestLine line(printer_.device_path());
    EXPECT_TRUE(line.ok());
    EXPECT_TRUE(line.Send(frame));
    return line.Read(max, first_ms);
  }
  ecfsim::SimPrinter printer_;
};

TEST_F(FiscalOnLineTest, ScriptedStatusSilenceAndPartialRepliesApplyAndChangeNothing) {
  for (const std::string& f : kTables) ASSERT_EQ(Exchange(f), "!");
  // Tax T9 is refused by the fiscal rules with "F".
  EXPECT_EQ(Exchange(Sale("1", "1", "T9")), "F");  // the rules answer
  printer_.SetStatus("05", 0x2A);
  // A scripted status for code 05 answers in place of the rules, and a single silence gives no
  // reply; neither leaves a receipt counted.
  EXPECT_EQ(Exchange(Sale("1", "1")), "\x2A");
  printer_.SetSilent("05", 1);
  EXPECT_EQ(Exchange(Sale("1", "1"), 64, 300), "");
  EXPECT_EQ(printer_.fiscal()->Memory().counters.receipts, 0);
  printer_.SetStatus("05", 33);
  EXPECT_EQ(Exchange(Sale("1", "1")), "!");
  // A partial reply of 5 cuts the register answer to its first five bytes, and -1 restores full
  // answers.
  printer_.SetPartialReply(5);
  EXPECT_EQ(Exchange(BuildFrame("04", {"2"})), "002=0");
  printer_.SetPartialReply(-1);
  EXPECT_EQ(Exchange(BuildFrame("04", {"2"})), "002=00000000000000000000000001");
  EXPECT_EQ(Exchange("\x1b"
                     "f00"),
            "!");  // codes outside the rules answer as before
  EXPECT_NE(printer_.PaperRoll().find("RECEIPT 000001"), std::string::npos);
}

// A lost reply: the frame is carried out and the answer never leaves; the memory says so.
TEST_F(FiscalOnLineTest, LostReplyCarriesTheFrameOutWithoutAnAnswer) {
  for (const std::string& f : kTables) ASSERT_EQ(Exchange(f), "!");
  // Losing the reply once: the sale is carried out (register 022 reads 1, two items stand), and
  // the next 05 is answered again.
  printer_.SetLostReply("05", 1);
  EXPECT_EQ(Exchange(Sale("1", "2,50"), 64, 300), "");
  EXPECT_EQ(Exchange(BuildFrame("04", {"22"})), "022=00000000000000000000000001");
  EXPECT_EQ(Exchange(Sale("1", "2,50")), "!");  // once only
  EXPECT_EQ(printer_.fiscal()->Memory().receipt.items.size(), 2u);
  EXPECT_NE(printer_.PaperRoll().find("001 7891000100103"), std::string::npos);
  printer_.SetLostReply("10");  // every time, a refusal as well as an acceptance
  // Payment code 9 is refused and code 1 with 9,00 is accepted, both unanswered; Paid holds 900,
  // the accepted amount in cents.
  EXPECT_EQ(Exchange(BuildFrame("10", {"9", "", "1,00"}), 64, 300), "");
  EXPECT_EQ(Exchange(BuildFrame("10", {"1", "", "9,00"}), 64, 300), "");
  EXPECT_EQ(printer_.fiscal()->Memory().receipt.Paid(), 900);
}

TEST_F(FiscalOnLineTest, DelayedAnswerCarriesTheFrameOutAndAHangUpDoesNot) {
  ASSERT_EQ(Exchange(kTables[0]), "!");
  printer_.SetDelay(50);
  ASSERT_EQ(Exchange(kTables[2]), "!");
  printer_.SetDelay(0);
  // The printer hangs up after one frame without carrying out the sale, so the receipt counter
  // stays 0.
  printer_.SetHangUpAfter(1);
  simtest::TestLine line(printer_.device_path());
  ASSERT_TRUE(line.Send(Sale("1", "1")));
  EXPECT_TRUE(line.HungUp(3000));
  EXPECT_EQ(printer_.fiscal()->Memory().tax_rates.size(), 1u);
  EXPECT_EQ(printer_.fiscal()->Memory().counters.receipts, 0);
}

}  // namespace
