// The fiscal rules: a fiscal memory driven by whole frames, with a clock the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <set>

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

class FiscalTest : public ::testing::Test {
 protected:
  FiscalTest() : fiscal_([this] { return now_; }) {}

  void ApplyAll(const Frames& frames) {
    for (const std::string& frame : frames) {
      ASSERT_EQ(fiscal_.Apply(frame, &roll_), ecfsim::kFiscalAccepted) << frame.substr(2, 2);
    }
  }
  // The value of a register, from its 30-byte answer.
  int64_t Reg(const char* number) {
    const std::string answer = fiscal_.Register(number);
    EXPECT_EQ(answer.size(), 30u);
    EXPECT_EQ(answer[3], '=') << answer;
    return std::stoll(answer.substr(4));
  }
  bool RollHas(const std::string& line) const {
    return roll_.find(line + "\n") != std::string::npos;
  }

  int64_t now_ = kMonday;
  FiscalPrinter fiscal_;
  std::string roll_;
};

TEST_F(FiscalTest, WholeReceiptGivesItsTotalsChangeTaxesAndCounters) {
  ApplyAll(kTables);
  ApplyAll({
      BuildFrame("13", {"1", "MERCADO EXEMPLO", "RUA DAS FLORES 10", "", "", ""}),
      Sale("1,000", "23,90", "T1", "ARROZ"),   // 23,90
      Sale("2,000", "8,49", "T1", "FEIJAO"),   // 16,98, cancelled below
      Sale("1,000", "15,75", "T2", "CAFE"),    // 15,75
      Sale("0,453", "39,90", "02", "QUEIJO"),  // 18,0747 truncated to 18,07
      BuildFrame("17", {"2"}),
      BuildFrame("20", {"0", "DESC ITEM", "1,00"}),  // on QUEIJO: 17,07
      BuildFrame("18", {"", "ACRESCIMO", "0,50"}),
      BuildFrame("19", {"", "DESCONTO", "2,00"}),  // total 56,72 + 0,50 - 2,00
      BuildFrame("10", {"1", "", "30,00"}),
      BuildFrame("10", {"2", "", "30,00"}),
      BuildFrame("09", {"OBRIGADO"}),
  });
  const ecfsim::FiscalMemory m = fiscal_.Memory();
  EXPECT_EQ(m.receipt.phase, ecfsim::Phase::kClosed);
  EXPECT_EQ(m.receipt.Total(), 5522);
  EXPECT_EQ(m.receipt.Paid() - m.receipt.Total(), 478);  // change
  // The subtotal's -1,50 is shared out by the rates' bases (2390 and 3282 of 5672).
  EXPECT_EQ(m.receipt.by_tax, (std::map<int, int64_t>{{1, 2327}, {2, 3195}}));

  const std::pair<const char*, int64_t> registers[] = {
      {"001", 7470},  // grand total: every item sold
      {"002", 1},     // receipts
      {"003", 0},     // receipts cancelled
      {"004", 1},     // items cancelled
      {"010", 7470},  // day gross
      {"011", 1698},  // day cancellations
      {"012", 300},   // day discounts
      {"013", 50},    // day surcharges
      {"014", 5522},  // day net
      {"020", 5522},  // the receipt's total
      {"021", 6000},  // paid
      {"022", 4},     // items
      {"031", 2327},  // day total of rate 01
      {"032", 3195},  // day total of rate 02
      {"050", 14122026}, {"051", 100000},
  };
  for (const auto& r : registers) EXPECT_EQ(Reg(r.first), r.second) << r.first;
  EXPECT_EQ(fiscal_.Register("  1"), "001=00000000000000000000007470");
  EXPECT_EQ(fiscal_.Register("999"), "999?UNKNOWN REGISTER          ");

  // The roll reads as a receipt.
  const char* const lines[] = {
      "                MERCADO EXEMPLO",
      "OPERATION 000001             14/12/2026 10:00:00",
      "                                  RECEIPT 000001",
      "001 7891000100103 ARROZ",
      "    1,000 UN x 23,90 T01                   23,90",
      "    0,453 UN x 39,90 T02                   18,07",
      "ITEM 002 CANCELLED                        -16,98",
      "ITEM 004 DESC ITEM                         -1,00",
      "SUBTOTAL                                   56,72",
      "ACRESCIMO                                   0,50",
      "DESCONTO                                   -2,00",
      "TOTAL R$                                   55,22",
      "DINHEIRO                                   30,00",
      "CARTAO                                     30,00",
      "CHANGE                                      4,78",
      "T01       18,00%           23,27            4,18",
      "T02        7,00%           31,95            2,23",
      "OBRIGADO",
      "RECEIPT 000001 CLOSED        14/12/2026 10:00:00",
  };
  for (const char* line : lines) EXPECT_TRUE(RollHas(line)) << line << "\n" << roll_;
}

struct BreakCase {
  const char* name;
  Frames before;      // accepted first
  std::string frame;  // refused
  uint8_t status;
  int64_t later = 0;  // seconds the clock moved on before the refused frame
};

std::vector<BreakCase> BreakCases() {
  const Frames one_item = Join(kTables, {Sale("1,000", "10,00")});
  const Frames paid = Join(one_item, {BuildFrame("10", {"1", "", "10,00"})});
  const Frames closed = Join(paid, {BuildFrame("09", {""})});
  const Frames after_z = Join(closed, {BuildFrame("08", {"1"})});
  const Frames after_x = Join(kTables, {BuildFrame("08", {"0"})});
  const Frames sangria = Join(kTables, {BuildFrame("42", {"1", "", "5,00"})});
  // A Z report made with the clock a day ahead; the test then moves the clock back a day.
  const Frames after_z_tomorrow =
      Join(kTables, {BuildFrame("22", {"0", "15122026", "100000"}), BuildFrame("08", {"1"})});
  const Frames linked =
      Join(closed, {BuildFrame("50", {"1", "", "10,00", "", "1", "TEXT", "1", "1"})});
  const Frames slip_ended =
      Join(closed, {BuildFrame("50", {"1", "", "10,00", "", "1", "T", "1", "1"}),
                    BuildFrame("45", {})});
  const Frames iss_rate = Join(kTables, {BuildFrame("25", {"3", "0500", "S"})});
  const std::string slip_by_cash = BuildFrame("50", {"1", "", "10,00", "", "1", "T", "1", "1"});
  Frames full = kTables;
  for (int i = 0; i < ecfsim::kMaxItems; ++i) full.push_back(Sale("1", "1"));
  return {
      {"tax rate changed after the day's first sale", closed, BuildFrame("15", {"1", "0700"}),
       ecfsim::kTablesLocked},
      {"tax rate added after the day's first sale", closed, BuildFrame("25", {"3", "1200", "T"}),
       ecfsim::kTablesLocked},
      {"slip for a form the receipt was not paid by", closed,
       BuildFrame("50", {"2", "", "10,00", "", "1", "T", "1", "1"}), ecfsim::kNoPaymentToLink},
      {"slip for a form never loaded", closed,
       BuildFrame("27", {"9", "", "10,00", "T", "1", "1"}), ecfsim::kNoPaymentToLink},
      {"slip by sequence for a form the receipt was not paid by", closed,
       BuildFrame("44", {"1", "2", "T"}), ecfsim::kNoPaymentToLink},
      {"slip above its payment", closed,
       BuildFrame("36", {"1", "", "1234", "99,00", "T", "1", "1"}), ecfsim::kLinkedAbovePayment},
      {"second slip for one payment", slip_ended, slip_by_cash, ecfsim::kNoPaymentToLink},
      {"sale on a new date before the Z report", closed, Sale("1", "1"), ecfsim::kZPending,
       kDay},
      {"header on a new date before the Z report", closed, BuildFrame("11", {}),
       ecfsim::kZPending, kDay},
      {"non-linked document on a new date before the Z report", closed,
       BuildFrame("42", {"1", "", "10,00"}), ecfsim::kZPending, kDay},
      {"slip on a new date before the Z report", closed, slip_by_cash, ecfsim::kZPending, kDay},
      {"clock set behind the last X report", after_x, BuildFrame("22", {"0", "14122026", "0959"}),
       ecfsim::kClockBeforeLastZ},
      {"clock set to another century", after_x, BuildFrame("22", {"0", "14122001", "100000"}),
       ecfsim::kClockBeforeLastZ},
      {"clock set more than a hundred years ahead", {}, BuildFrame("22", {"0", "01012200", "1000"}),
       ecfsim::kBadField},
      {"clock set forward after the day's first receipt", closed,
       BuildFrame("22", {"0", "14122026", "150000"}), ecfsim::kClockOnlyAfterZ},
      {"clock set forward after a non-linked document", sangria,
       BuildFrame("22", {"0", "17122026", "100000"}), ecfsim::kClockOnlyAfterZ},
      {"summer time after the day's first receipt", closed, BuildFrame("22", {"1", "", ""}),
       ecfsim::kClockOnlyAfterZ},
      {"cancel the last receipt once its day has passed", closed, BuildFrame("07", {""}),
       ecfsim::kZPending, kDay},
      {"sale on a new date after a day of non-linked documents alone", sangria, Sale("1", "1"),
       ecfsim::kZPending, kDay},
      {"sale while the clock is behind a Z report made ahead", after_z_tomorrow, Sale("1", "1"),
       ecfsim::kClockBeforeLastZ, -kDay},
      {"item discount of a percentage past 64 bits", one_item,
       BuildFrame("20", {"1", "", "18446763"}), ecfsim::kDiscountTooLarge},
      {"receipt while the host's clock is behind the last one", closed, Sale("1", "1"),
       ecfsim::kClockBeforeLastZ, -60},
      {"Z report while the host's clock is behind the last receipt", closed,
       BuildFrame("08", {"1"}), ecfsim::kClockBeforeLastZ, -60},
      {"cancel the last receipt after an X report", Join(closed, {BuildFrame("08", {"0"})}),
       BuildFrame("07", {""}), ecfsim::kNothingToActOn},
      {"cancel the last receipt after its slip", slip_ended, BuildFrame("07", {""}),
       ecfsim::kNothingToActOn},
      {"S code on an ICMS rate", kTables, Sale("1", "1", "S1"), ecfsim::kTaxKindMismatch},
      {"T code on an ISS rate", iss_rate, Sale("1", "1", "T3"), ecfsim::kTaxKindMismatch},
      {"item wider than the printer's fields", kTables, Sale("9999999", "922337,20"),
       ecfsim::kBadField},
      {"quantity above 9999,999", kTables, Sale("10000", "1,00"), ecfsim::kBadField},
      {"unit price above 999.999,999", kTables, Sale("1", "1000000"), ecfsim::kBadField},
      {"sale with a tax rate not loaded", kTables, Sale("1,000", "10,00", "T5"),
       ecfsim::kTaxRateNotLoaded},
      {"sale with an unknown tax", kTables, Sale("1,000", "10,00", "X1"), ecfsim::kBadField},
      {"sale with a tax rate out of range", kTables, Sale("1,000", "10,00", "17"),
       ecfsim::kBadField},
      {"quantity with four decimals", kTables, Sale("1,0000", "10,00"), ecfsim::kBadField},
      {"price that does not parse", kTables, Sale("1,000", "abc"), ecfsim::kBadField},
      {"zero quantity", kTables, Sale("0", "10,00"), ecfsim::kBadField},
      {"item worth less than a cent", kTables, Sale("0,001", "0,009"), ecfsim::kBadField},
      {"sale without description", kTables, Sale("1", "10,00", "T1", ""), ecfsim::kBadField},
      {"sale after the Z report", after_z, Sale("1,000", "10,00"), ecfsim::kDayClosed},
      {"second Z report on the day", after_z, BuildFrame("08", {"1"}), ecfsim::kDayClosed},
      {"header after the Z report", after_z, BuildFrame("11", {}), ecfsim::kDayClosed},
      {"payment without a receipt", kTables, BuildFrame("10", {"1", "", "10,00"}),
       ecfsim::kNoReceipt},
      {"item discount without a receipt", closed, BuildFrame("20", {"0", "", "1,00"}),
       ecfsim::kNoReceipt},
      {"close without a receipt", kTables, BuildFrame("09", {""}), ecfsim::kNoReceipt},
      {"payment form not loaded", one_item, BuildFrame("10", {"9", "", "10,00"}),
       ecfsim::kPaymentFormNotLoaded},
      {"payment of zero", one_item, BuildFrame("10", {"1", "", "0,00"}), ecfsim::kBadField},
      {"payment before any item", Join(kTables, {BuildFrame("11", {})}),
       BuildFrame("10", {"1", "", "1,00"}), ecfsim::kNoSuchItem},
      {"cancel an item that does not exist", one_item, BuildFrame("17", {"5"}),
       ecfsim::kNoSuchItem},
      {"cancel an item twice", Join(one_item, {BuildFrame("17", {"1"})}), BuildFrame("17", {"1"}),
       ecfsim::kNoSuchItem},
      {"cancel item number that does not parse", one_item, BuildFrame("17", {"x"}),
       ecfsim::kBadField},
      {"discount on a cancelled item", Join(one_item, {BuildFrame("06", {""})}),
       BuildFrame("20", {"0", "", "1,00"}), ecfsim::kNoSuchItem},
      {"close with payments short", Join(one_item, {BuildFrame("10", {"1", "", "9,99"})}),
       BuildFrame("09", {""}), ecfsim::kPaymentsShort},
      {"close without payment", one_item, BuildFrame("09", {""}), ecfsim::kPaymentsShort},
      {"item discount as large as the item", one_item, BuildFrame("20", {"0", "", "10,00"}),
       ecfsim::kDiscountTooLarge},
      {"item discount of 100 percent", one_item, BuildFrame("20", {"1", "", "100,00"}),
       ecfsim::kDiscountTooLarge},
      {"item discount with an unknown option", one_item, BuildFrame("20", {"7", "", "1,00"}),
       ecfsim::kBadField},
      {"subtotal discount above the total", one_item, BuildFrame("19", {"", "", "10,01"}),
       ecfsim::kDiscountTooLarge},
      {"sale after a payment", paid, Sale("1,000", "10,00"), ecfsim::kPastThatStep},
      {"payment after the total is paid", paid, BuildFrame("10", {"1", "", "1,00"}),
       ecfsim::kPastThatStep},
      {"sale after a subtotal discount", Join(one_item, {BuildFrame("19", {"", "", "1,00"})}),
       Sale("1", "1"), ecfsim::kPastThatStep},
      {"tax rate loaded with a receipt open", one_item, BuildFrame("15", {"3", "1200"}),
       ecfsim::kReceiptOpen},
      {"X report with a receipt open", one_item, BuildFrame("08", {"0"}), ecfsim::kReceiptOpen},
      {"clock set with a receipt open", one_item, BuildFrame("22", {"0", "15122026", "100000"}),
       ecfsim::kReceiptOpen},
      {"report of an unknown mode", kTables, BuildFrame("08", {"7"}), ecfsim::kBadField},
      {"tax rate number zero", {}, BuildFrame("15", {"0", "1800"}), ecfsim::kBadField},
      {"payment form without description", {}, BuildFrame("23", {"3", ""}), ecfsim::kBadField},
      {"clock with an impossible date",
       {},
       BuildFrame("22", {"0", "31022027", "100000"}),
       ecfsim::kBadField},
      {"end of a linked document never begun", closed, BuildFrame("45", {}),
       ecfsim::kNothingToActOn},
      {"linked document without a receipt", kTables,
       BuildFrame("50", {"1", "", "10,00", "", "1", "T", "1", "1"}), ecfsim::kNothingToActOn},
      {"linked document by a wrong number", closed, BuildFrame("44", {"7", "1", "T"}),
       ecfsim::kNothingToActOn},
      {"cancel a receipt when there is none", kTables, BuildFrame("07", {""}),
       ecfsim::kNothingToActOn},
      {"sale while a linked document is open", linked, Sale("1", "1"), ecfsim::kLinkedDocumentOpen},
      {"clock before the day of the last Z", after_z, BuildFrame("22", {"0", "13122026", "100000"}),
       ecfsim::kClockBeforeLastZ},
      {"non-linked document not loaded", kTables, BuildFrame("42", {"5", "", "10,00"}),
       ecfsim::kDocumentNotLoaded},
      {"the thousandth item", full, Sale("1", "1"), ecfsim::kReceiptFull},
  };
}

TEST_F(FiscalTest, EachRuleBreakHasItsStatusAndChangesNothing) {
  for (const BreakCase& c : BreakCases()) {
    int64_t now = kMonday;
    FiscalPrinter fiscal([&now] { return now; });
    for (const std::string& frame : c.before) {
      ASSERT_EQ(fiscal.Apply(frame), ecfsim::kFiscalAccepted)
          << c.name << ": " << frame.substr(2, 2);
    }
    now += c.later;
    const std::string before = ecfsim::SaveMemory(fiscal.Memory());
    std::string roll;
    EXPECT_EQ(fiscal.Apply(c.frame, &roll), c.status) << c.name;
    EXPECT_EQ(ecfsim::SaveMemory(fiscal.Memory()), before) << c.name;
    EXPECT_EQ(roll, "") << c.name;
  }
}

TEST_F(FiscalTest, ZReportClosesTheDayUntilThePrintersDateMovesOn) {
  ApplyAll(Join(kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}),
                          BuildFrame("09", {""}), BuildFrame("08", {"1"})}));
  EXPECT_TRUE(RollHas("                    Z REPORT")) << roll_;
  EXPECT_TRUE(RollHas("GROSS SALES                                10,00")) << roll_;
  EXPECT_EQ(Reg("006"), 1);
  EXPECT_EQ(Reg("052"), 1);  // day closed
  EXPECT_EQ(Reg("010"), 0);  // the day's totals start again
  EXPECT_EQ(Reg("001"), 1000);
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kDayClosed);
  EXPECT_EQ(fiscal_.Apply(BuildFrame("08", {"0"})), ecfsim::kFiscalAccepted);  // an X still prints

  now_ += kDay;  // the next morning
  EXPECT_EQ(Reg("052"), 0);
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kFiscalAccepted);
  EXPECT_EQ(Reg("002"), 2);
  EXPECT_EQ(Reg("001"), 1500);
}

TEST_F(FiscalTest, ADayPastItsDateTakesItsZReportAndTheNewDayOpensAtOnce) {
  ApplyAll(Join(kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}),
                          BuildFrame("09", {""})}));
  now_ += kDay;
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kZPending);
  ApplyAll({BuildFrame("08", {"0"}), BuildFrame("08", {"1"})});  // X and Z reports still print
  EXPECT_EQ(Reg("053"), 14122026);  // the Z report closed the day of the sales
  EXPECT_EQ(Reg("052"), 0);
  ApplyAll({BuildFrame("15", {"1", "1700"}), Sale("1", "5,00")});
  EXPECT_EQ(Reg("002"), 2);
  EXPECT_EQ(fiscal_.Memory().day_date, 20261215);
}

TEST_F(FiscalTest, TaxRatesReloadUnchangedAndTaxCodesWithoutKindTakeAnyRate) {
  ApplyAll(Join(kTables, {BuildFrame("25", {"3", "0500", "S"}), Sale("1", "10,00", "T1"),
                          Sale("1", "10,00", "S3"), Sale("1", "10,00", "3"),
                          Sale("1", "10,00", "01"), BuildFrame("10", {"1", "", "40,00"}),
                          BuildFrame("09", {""})}));
  ApplyAll({BuildFrame("15", {"1", "1800"}), BuildFrame("25", {"3", "0500", "S"})});
  EXPECT_EQ(fiscal_.Apply(BuildFrame("25", {"3", "0500", "T"})), ecfsim::kTablesLocked);
}

TEST_F(FiscalTest, SettingTheClockForwardOpensTheNextDay) {
  ApplyAll(Join(kTables, {BuildFrame("08", {"1"}), BuildFrame("22", {"0", "15/12/26", "0800"})}));
  EXPECT_EQ(Reg("050"), 15122026);
  EXPECT_EQ(Reg("051"), 80000);
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kFiscalAccepted);
}

TEST_F(FiscalTest, CancellingTheLastReceiptTakesItOutOfTheDaysTaxTotals) {
  ApplyAll(Join(
      kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""})}));
  EXPECT_EQ(Reg("031"), 1000);
  ApplyAll({BuildFrame("07", {""})});
  EXPECT_EQ(Reg("031"), 0);
  EXPECT_EQ(Reg("003"), 1);
  EXPECT_EQ(Reg("014"), 0);     // net
  EXPECT_EQ(Reg("001"), 1000);  // the grand total never goes back
  EXPECT_EQ(fiscal_.Apply(BuildFrame("07", {""})), ecfsim::kNothingToActOn);
}

TEST_F(FiscalTest, LinkedDocumentPrintsUnderItsReceiptUntilEnded) {
  ApplyAll(Join(kTables,
                {Sale("1", "10,00"), BuildFrame("10", {"2", "", "6,00"}),
                 BuildFrame("10", {"2", "", "4,00"}), BuildFrame("09", {""}),
                 BuildFrame("50", {"2", "123", "6,00", "CARTAO", "1", "COMPROVANTE", "1", "1"}),
                 BuildFrame("44", {"1", "2", "SEGUNDA VIA"}), BuildFrame("45", {})}));
  EXPECT_TRUE(RollHas("OPERATION 000002             14/12/2026 10:00:00")) << roll_;
  EXPECT_TRUE(RollHas("LINKED TO RECEIPT 000001")) << roll_;
  EXPECT_TRUE(RollHas("COMPROVANTE")) << roll_;
  EXPECT_TRUE(RollHas("SEGUNDA VIA")) << roll_;
  EXPECT_EQ(Reg("007"), 2);
  EXPECT_EQ(fiscal_.Apply(BuildFrame("45", {})), ecfsim::kNothingToActOn);
}

}  // namespace
