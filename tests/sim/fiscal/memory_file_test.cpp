// The state file's text: what is written reads back, and nothing else does.
#include <gtest/gtest.h>

#include <string>

#include "fiscal_memory.h"
#include "fiscal_printer.h"
#include "fiscal_status.h"
#include "fiscal_test_support.h"
#include "memory_file.h"

namespace {

using ecfsim::FiscalPrinter;
using fiscaltest::BuildFrame;
using fiscaltest::Frames;
using fiscaltest::Join;
using fiscaltest::kDay;
using fiscaltest::kMonday;
using fiscaltest::Sale;

const Frames kTables = fiscaltest::Tables();

TEST_F(StateFileTest, AFileThatDoesNotReadIsRefusedAndLeftAsItIs) {
  const std::string damaged[] = {"",
                                 "something else\n",
                                 "ecfsim-fiscal-memory 1\nclock 0\n",
                                 "ecfsim-fiscal-memory 1\nclock x\nend\n",
                                 "ecfsim-fiscal-memory 1\nbogus 1\nend\n",
                                 "ecfsim-fiscal-memory 1\nend\n",  // every line missing
                                 "ecfsim-fiscal-memory 2\nend\n"};
  for (const std::string& text : damaged) {
    std::string error;
    ASSERT_TRUE(ecfsim::WriteFileAtomically(path_, text, &error)) << error;
    FiscalPrinter fiscal;
    EXPECT_FALSE(fiscal.UseStateFile(path_, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(simtest::ReadFile(path_), text);
  }
}

// The checksum: no change of one byte of a memory's file loads, though many of them still parse
// as a memory a printer could hold (another digit in a total, a line's key in another).
TEST_F(StateFileTest, NoChangeOfOneByteLoads) {
  int64_t now = kMonday;
  FiscalPrinter fiscal([&now] { return now; });
  for (const std::string& frame :
       Join(kTables,
            {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""}),
             BuildFrame("42", {"1", "", "5,00"}), Sale("2", "3,00")})) {
    ASSERT_EQ(fiscal.Apply(frame), ecfsim::kFiscalAccepted);
  }
  const std::string good = ecfsim::SaveMemory(fiscal.Memory());
  ecfsim::FiscalMemory loaded;
  std::string error;
  ASSERT_TRUE(ecfsim::LoadMemory(good, &loaded, &error)) << error;
  int loads = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    for (const char c : {'0', '1', '9', ' ', 'a', '\n'}) {
      if (good[at] == c) continue;
      std::string bad = good;
      bad[at] = c;
      loads += ecfsim::LoadMemory(bad, &loaded, &error) ? 1 : 0;
    }
    loads += ecfsim::LoadMemory(good.substr(0, at) + good.substr(at + 1), &loaded, &error);
  }
  EXPECT_EQ(loads, 0);
}

TEST_F(StateFileTest, TextsWithBlanksAndControlBytesSurviveTheRoundTrip) {
  ecfsim::FiscalMemory m;
  m.cliche[0] = "A B%C\t\xe7";
  m.payment_forms[3] = "";
  m.tax_rates[1] = {1800, 'T'};
  m.receipt.items.push_back({1, "", "DESC 1", "UN", 1, 1000, 2000, 200, 10, true});
  m.counters.items_cancelled = 1;
  ecfsim::FiscalMemory back;
  std::string error;
  ASSERT_TRUE(ecfsim::LoadMemory(ecfsim::SaveMemory(m), &back, &error)) << error;
  EXPECT_EQ(ecfsim::SaveMemory(back), ecfsim::SaveMemory(m));
  EXPECT_EQ(back.cliche[0], m.cliche[0]);
}

// The text of RichMemory as today's version of the file writes it, byte for byte.
const char kRichText[] = "ecfsim-fiscal-memory 3\n"
                         "clock -1800\n"
                         "summer_time 1\n"
                         "last_z 20261213\n"
                         "day_date 20261214\n"
                         "last_document 20261214101500\n"
                         "cliche 0 =MERCADO%20EXEMPLO\n"
                         "cliche 1 =RUA%2010%25%20%09%E7\n"
                         "cliche 2 =\n"
                         "tax_rate 1 1800 =T\n"
                         "tax_rate 2 700 =T\n"
                         "tax_rate 3 500 =S\n"
                         "payment_form 1 =DINHEIRO\n"
                         "payment_form 2 =CARTAO%20CREDITO\n"
                         "non_linked_form 1 =SANGRIA\n"
                         "non_linked_form 4 =SUPRIMENTO\n"
                         "receipt 5 7 150 50 24\n"
                         "item 1 1 1000 23900 2390 0 0 =7891000100103 =ARROZ =UN\n"
                         "item 2 1 2000 8490 1698 0 1 = =FEIJAO%201%25 =KG\n"
                         "item 3 2 453 39900 1807 100 0 =C%203 =CAFE =UN\n"
                         "payment 1 2500 0\n"
                         "payment 2 1997 1\n"
                         "receipt_tax 1 2300\n"
                         "receipt_tax 2 1697\n"
                         "linked_open 1\n"
                         "report_open 0\n"
                         "reprint_slip 28\n"
                         "authentication 0 0 0\n"
                         "counters 7 1 2 3 4 5 6 98765 28\n"
                         "management_reports 2\n"
                         "grand_total_at_z 91245\n"
                         "day 7520 1698 300 50 500\n"
                         "day_tax 1 2327\n"
                         "day_tax 2 3000\n"
                         "day_tax 17 95\n"
                         "day_tax 18 100\n"
                         "checksum 570f7b04\n"
                         "end\n";

// The same memory as version 2 wrote it, before management reports, summer time and the grand
// total kept at the Z report: its day's gross sales and grand total without the surcharge.
const char kRichTextVersion2[] = "ecfsim-fiscal-memory 2\n"
                                 "clock -1800\n"
                                 "last_z 20261213\n"
                                 "day_date 20261214\n"
                                 "last_document 20261214101500\n"
                                 "cliche 0 =MERCADO%20EXEMPLO\n"
                                 "cliche 1 =RUA%2010%25%20%09%E7\n"
                                 "cliche 2 =\n"
                                 "tax_rate 1 1800 =T\n"
                                 "tax_rate 2 700 =T\n"
                                 "tax_rate 3 500 =S\n"
                                 "payment_form 1 =DINHEIRO\n"
                                 "payment_form 2 =CARTAO%20CREDITO\n"
                                 "non_linked_form 1 =SANGRIA\n"
                                 "non_linked_form 4 =SUPRIMENTO\n"
                                 "receipt 5 7 150 50 24\n"
                                 "item 1 1 1000 23900 2390 0 0 =7891000100103 =ARROZ =UN\n"
                                 "item 2 1 2000 8490 1698 0 1 = =FEIJAO%201%25 =KG\n"
                                 "item 3 2 453 39900 1807 100 0 =C%203 =CAFE =UN\n"
                                 "payment 1 2500 0\n"
                                 "payment 2 1997 1\n"
                                 "receipt_tax 1 2300\n"
                                 "receipt_tax 2 1697\n"
                                 "linked_open 1\n"
                                 "counters 7 1 2 3 4 5 6 98765 26\n"
                                 "day 7470 1698 300 50 500\n"
                                 "day_tax 1 2327\n"
                                 "day_tax 2 3000\n"
                                 "day_tax 17 95\n"
                                 "day_tax 18 100\n"
                                 "checksum 4d9b60d0\n"
                                 "end\n";

// RichMemory as a file of version 2 reads: no management report, summer time off, no slip left
// to reprint, and the surcharge of the day added to the grand total and the day's gross sales;
// the grand total at the last Z report is what the day had not yet added.
ecfsim::FiscalMemory RichMemoryFromVersion2() {
  ecfsim::FiscalMemory m = fiscaltest::RichMemory();
  m.summer_time = false;
  m.reprint_slip = 0;
  m.counters.management_reports = 0;
  m.counters.operations = 26;
  m.counters.grand_total = 98765 + 50;
  m.grand_total_at_z = 98765 - 7470;
  return m;
}

TEST(MemoryFileTest, TheTextIsTheFileFormatByteForByteAndReadsBack) {
  EXPECT_EQ(ecfsim::SaveMemory(fiscaltest::RichMemory()), kRichText);
  ecfsim::FiscalMemory back;
  std::string error;
  bool old = true;
  ASSERT_TRUE(ecfsim::LoadMemory(kRichText, &back, &error, &old)) << error;
  EXPECT_FALSE(old);
  EXPECT_EQ(ecfsim::SaveMemory(back), kRichText);
}

// Version 2 had no grand total at the Z report, no summer time, no management report and no slip
// to reprint: it reads, its surcharges joining the grand total and the day's gross sales.
TEST(MemoryFileTest, Version2ReadsAndIsWrittenInTheCurrentOne) {
  ecfsim::FiscalMemory back;
  std::string error;
  bool old = false;
  ASSERT_TRUE(ecfsim::LoadMemory(kRichTextVersion2, &back, &error, &old)) << error;
  EXPECT_TRUE(old);
  EXPECT_EQ(back.counters.grand_total, 98815);
  EXPECT_EQ(back.grand_total_at_z, 91295);
  EXPECT_EQ(back.day.gross, 7520);
  EXPECT_EQ(ecfsim::SaveMemory(back), ecfsim::SaveMemory(RichMemoryFromVersion2()));
  // A line of today's format in a file of version 2 is not one it could hold.
  std::string text = kRichTextVersion2;
  text.insert(text.find("counters "), "management_reports 0\n");
  EXPECT_FALSE(ecfsim::LoadMemory(text, &back, &error)) << text;
}

// Version 1 had no checksum, no operation counter and no flag of a payment's slip: it reads, its
// operation counter made from the documents it counted, and is written as today's.
TEST(MemoryFileTest, Version1ReadsAndIsWrittenInTheCurrentOne) {
  std::string text = kRichTextVersion2;
  auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("ecfsim-fiscal-memory 2\n", "ecfsim-fiscal-memory 1\n");
  replace("receipt 5 7 150 50 24\n", "receipt 5 7 150 50\n");
  replace("payment 1 2500 0\n", "payment 1 2500\n");
  replace("counters 7 1 2 3 4 5 6 98765 26\n", "counters 7 1 2 3 4 5 6 98765\n");
  replace(text.substr(text.find("checksum ")), "end\n");
  ecfsim::FiscalMemory back;
  std::string error;
  bool old = false;
  ASSERT_TRUE(ecfsim::LoadMemory(text, &back, &error, &old)) << error;
  EXPECT_TRUE(old);
  EXPECT_EQ(back.counters.operations, 26);  // 7 receipts, 3 X, 4 Z, 5 + 6 documents, 1 cancelled
  EXPECT_EQ(back.receipt.operation, 26);
  EXPECT_FALSE(back.receipt.payments[0].linked);
  EXPECT_TRUE(back.receipt.payments[1].linked);
  ecfsim::FiscalMemory rich = RichMemoryFromVersion2();
  rich.receipt.operation = 26;
  EXPECT_EQ(ecfsim::SaveMemory(back), ecfsim::SaveMemory(rich));
}

// A payment's slip flag may be left out, as files of the first format do; anything else after the
// amount is no flag, and the line does not read (here in a file of the first format, which has no
// checksum to catch the damage).
TEST(MemoryFileTest, APaymentLineWithSomethingElseAfterItsAmountDoesNotRead) {
  std::string version1 = kRichTextVersion2;
  auto replace = [](std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
  };
  replace(&version1, "ecfsim-fiscal-memory 2\n", "ecfsim-fiscal-memory 1\n");
  replace(&version1, "receipt 5 7 150 50 24\n", "receipt 5 7 150 50\n");
  replace(&version1, "counters 7 1 2 3 4 5 6 98765 26\n", "counters 7 1 2 3 4 5 6 98765\n");
  replace(&version1, version1.substr(version1.find("checksum ")), "end\n");
  struct Case {
    const char* line;
    bool reads;
  };
  const Case cases[] = {{"payment 2 1997 1\n", true},
                        {"payment 2 1997x\n", false},
                        {"payment 2 1997 x\n", false},
                        {"payment 2 19\xad\xad"
                         "97 1\n",
                         false}};
  for (const Case& c : cases) {
    std::string text = version1;
    replace(&text, "payment 2 1997 1\n", c.line);
    ecfsim::FiscalMemory back;
    std::string error;
    EXPECT_EQ(ecfsim::LoadMemory(text, &back, &error), c.reads) << c.line << error;
    if (!c.reads) EXPECT_NE(error.find("does not read"), std::string::npos) << error;
  }
}

}  // namespace
