// The fiscal rules: a fiscal memory driven by whole frames, with a clock the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <random>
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

// Built once and shared by every test: among its frames are those that load rate 01 at 18,00% and
// rate 02 at 7,00%, payment forms 1 and 2 and non-linked form 1, which the tests apply before
// their own frames.
const Frames kTables = fiscaltest::Tables();

// One printer per test whose clock is the fixture's now_, so a test moves time by changing now_;
// roll_ gathers what the test's accepted frames print, so roll checks see every document printed
// so far.
class FiscalTest : public ::testing::Test {
 protected:
  // The lambda reads now_ at each call rather than a copy, so a change to now_ is seen by the next
  // frame; now_ is declared before fiscal_ and so already holds kMonday when the printer is built.
  FiscalTest() : fiscal_([this] { return now_; }) {}

  // Applies the frames in order, each of which must be accepted, appending what they print to
  // roll_. A refusal names the frame by the two characters at offset 2, its command code; being an
  // ASSERT inside a helper, it returns from ApplyAll alone and leaves the later frames unapplied.
  void ApplyAll(const Frames& frames) {
    for (const std::string& frame : frames) {
      ASSERT_EQ(fiscal_.Apply(frame, &roll_), ecfsim::kFiscalAccepted) << frame.substr(2, 2);
    }
  }
  // The value of a register, from its 30-byte answer.
  int64_t Reg(const char* number) {
    // A known register answers in 30 bytes: its three-digit number, '=', then 26 digits, as
    // "001=00000000000000000000007520"; stoll on the part after the '=' drops the leading zeros.
    // Unknown registers answer with '?' and are checked through Register itself.
    const std::string answer = fiscal_.Register(number);
    EXPECT_EQ(answer.size(), 30u);
    EXPECT_EQ(answer[3], '=') << answer;
    return std::stoll(answer.substr(4));
  }
  // The text must be followed by a newline, so it has to end where a roll line ends; leading
  // blanks are part of what is sought, so centred titles are matched with their padding.
  bool RollHas(const std::string& line) const {
    return roll_.find(line + "\n") != std::string::npos;
  }

  // kMonday prints on the roll as 14/12/2026 10:00:00 and reads in registers 050 and 051 as
  // 14122026 and 100000.
  int64_t now_ = kMonday;
  FiscalPrinter fiscal_;
  std::string roll_;
};

// ARROZ 23,90 is on rate 01; FEIJAO 16,98 is cancelled, so it stays in the grand total and the
// day's cancellations but leaves the receipt; CAFE 15,75 and QUEIJO 18,07 less 1,00 are on rate
// 02. Subtotal 23,90 + 15,75 + 17,07 = 56,72, total 57,22 with the surcharge.
TEST_F(FiscalTest, WholeReceiptGivesItsTotalsChangeTaxesAndCounters) {
  ApplyAll(kTables);
  // The tax codes "T1", "T2" and "02" select numbered rates, CAFE and QUEIJO both landing on rate
  // 02; "17" {"2"} cancels the second item, and the name given by "13" appears centred on the
  // roll.
  ApplyAll({
      BuildFrame("13", {"1", "MERCADO EXEMPLO", "RUA DAS FLORES 10", "", "", ""}),
      Sale("1,000", "23,90", "T1", "ARROZ"),   // 23,90
      Sale("2,000", "8,49", "T1", "FEIJAO"),   // 16,98, cancelled below
      Sale("1,000", "15,75", "T2", "CAFE"),    // 15,75
      Sale("0,453", "39,90", "02", "QUEIJO"),  // 18,0747 truncated to 18,07
      BuildFrame("17", {"2"}), BuildFrame("20", {"0", "DESC ITEM", "1,00"}),  // on QUEIJO: 17,07
      BuildFrame("18", {"", "ACRESCIMO", "0,50"}),                            // total 56,72 + 0,50
  });
  // One adjustment of the subtotal: a discount after the surcharge is refused.
  EXPECT_EQ(fiscal_.Apply(BuildFrame("19", {"", "DESCONTO", "2,00"})), ecfsim::kPastThatStep);
  // The refused discount changed nothing, so the receipt goes on to its payments: 30,00 by form 1
  // and 30,00 by form 2, 60,00 against a total of 57,22.
  ApplyAll({
      BuildFrame("10", {"1", "", "30,00"}),
      BuildFrame("10", {"2", "", "30,00"}),
      BuildFrame("09", {"OBRIGADO"}),
  });
  // The 0,50 surcharge splits as 21 to rate 01 and 29 to rate 02 (50 × 2390 / 5672 is about
  // 21,07), giving 2390 + 21 = 2411 and 3282 + 29 = 3311, which add up to the total 5722.
  const ecfsim::FiscalMemory m = fiscal_.Memory();
  EXPECT_EQ(m.receipt.phase, ecfsim::Phase::kClosed);
  EXPECT_EQ(m.receipt.Total(), 5722);
  // Paid less the total, 6000 − 5722 = 278, which the roll prints as CHANGE 2,78.
  EXPECT_EQ(m.receipt.Paid() - m.receipt.Total(), 278);  // change
  // The subtotal's 0,50 is shared out by the rates' bases (2390 and 3282 of 5672).
  EXPECT_EQ(m.receipt.by_tax, (std::map<int, int64_t>{{1, 2411}, {2, 3311}}));

  // The grand total and day gross count each item at its full value when sold, later cancellations
  // and discounts included, plus the surcharge: 2390 + 1698 + 1575 + 1807 + 50 = 7520. Net takes
  // off the cancellation and the item discount, 7520 − 1698 − 100 = 5722, and the item count 4
  // includes the cancelled item.
  const std::pair<const char*, int64_t> registers[] = {
      {"001", 7520},  // grand total: every item sold and the surcharge
      {"002", 1},     // receipts
      {"003", 0},     // receipts cancelled
      {"004", 1},     // items cancelled
      {"010", 7520},  // day gross: the same since the Z report
      {"011", 1698},  // day cancellations
      {"012", 100},   // day discounts
      {"013", 50},    // day surcharges
      {"014", 5722},  // day net
      {"020", 5722},  // the receipt's total
      {"021", 6000},  // paid
      {"022", 4},     // items
      {"031", 2411},  // day total of rate 01
      {"032", 3311},  // day total of rate 02
      {"050", 14122026}, {"051", 100000},
  };
  for (const auto& r : registers) EXPECT_EQ(Reg(r.first), r.second) << r.first;
  // A register number padded with blanks is read as the same register, and the answer gives the
  // number back with its zeros.
  EXPECT_EQ(fiscal_.Register("  1"), "001=00000000000000000000007520");
  // An unknown number answers with '?' in place of '=' and a message padded to the same 30 bytes.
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
      "TOTAL R$                                   57,22",
      "DINHEIRO                                   30,00",
      "CARTAO                                     30,00",
      "CHANGE                                      2,78",
      "T01       18,00%           24,11            4,33",
      "T02        7,00%           33,11            2,31",
      "OBRIGADO",
      "RECEIPT 000001 CLOSED        14/12/2026 10:00:00",
  };
  // Each tax line gives rate, base and tax, the tax cut to the cent rather than rounded: 18% of
  // 24,11 is 4,3398, printed 4,33, and 7% of 33,11 is 2,3177, printed 2,31.
  for (const char* line : lines) EXPECT_TRUE(RollHas(line)) << line << "\n" << roll_;
}

// One refusal: every frame in before must be taken on a fresh printer, the clock then moves on by
// later seconds, and frame must be refused with status.
struct BreakCase {
  const char* name;
  Frames before;      // accepted first
  std::string frame;  // refused
  uint8_t status;
  // Negative values set the host's clock back, as the −60 cases do to put it a minute behind the
  // last document or Z report.
  int64_t later = 0;  // seconds the clock moved on before the refused frame
};

// Each prefix extends the one before it: one_item opens a receipt with one 10,00 sale, paid pays
// it in full by form 1, closed ends it, and after_z adds the day's Z report; after_x, sangria and
// report start from the tables alone.
std::vector<BreakCase> BreakCases() {
  const Frames one_item = Join(kTables, {Sale("1,000", "10,00")});
  const Frames paid = Join(one_item, {BuildFrame("10", {"1", "", "10,00"})});
  const Frames closed = Join(paid, {BuildFrame("09", {""})});
  const Frames after_z = Join(closed, {BuildFrame("08", {"1"})});
  const Frames after_x = Join(kTables, {BuildFrame("08", {"0"})});
  const Frames sangria = Join(kTables, {BuildFrame("42", {"1", "", "5,00"})});
  // Summer time entered after the Z report, while it may be; a second entry on top of it is
  // refused.
  const Frames in_summer_time = Join(after_z, {BuildFrame("22", {"1", "", ""})});
  // A Z report made in summer time, its clock an hour ahead of the host's.
  const Frames z_in_summer_time =
      Join(kTables, {BuildFrame("22", {"1", "", ""}), BuildFrame("08", {"1"})});
  // A management report opened by "48" and left open, so later frames meet an open document.
  const Frames report = Join(kTables, {BuildFrame("48", {"5", "MESA"})});
  // A slip for the closed receipt's payment by form 1, left open.
  const Frames linked =
      Join(closed, {BuildFrame("50", {"1", "", "10,00", "", "1", "TEXT", "1", "1"})});
  // The same slip ended by "45": its payment now has its slip, so a second slip for it is refused
  // and "44" may reprint it.
  const Frames slip_ended = Join(
      closed, {BuildFrame("50", {"1", "", "10,00", "", "1", "T", "1", "1"}), BuildFrame("45", {})});
  // Rate 03 loaded as an ISS rate, kind "S", so the case that names it with a "T" code meets a
  // kind mismatch.
  const Frames iss_rate = Join(kTables, {BuildFrame("25", {"3", "0500", "S"})});
  // A slip for the receipt's payment by form 1, used after the date has passed, inside a
  // management report and as a second slip for the same payment.
  const std::string slip_by_cash = BuildFrame("50", {"1", "", "10,00", "", "1", "T", "1", "1"});
  // kMaxItems sales of 1 × 1 in one receipt, so the case's next sale is one past the limit.
  Frames full = kTables;
  for (int i = 0; i < ecfsim::kMaxItems; ++i) full.push_back(Sale("1", "1"));
  // In "summer time left half an hour after a Z report made in it", the Z prints at 11:00 by the
  // printer's clock, an hour ahead of the host; half an hour on, leaving would set 10:30, before
  // the Z, so it is refused. In "linked document by the receipt counter", "44" names operation 1,
  // the X report, not the receipt.
  return {
      {"tax rate changed after the day's first sale", closed, BuildFrame("15", {"1", "0700"}),
       ecfsim::kTaxRateProgrammed},
      {"tax rate changed after the Z report", after_z, BuildFrame("15", {"1", "1700"}),
       ecfsim::kTaxRateProgrammed},
      {"tax rate loaded again as another kind", kTables, BuildFrame("25", {"2", "0700", "S"}),
       ecfsim::kTaxRateProgrammed},
      {"tax rate 05 after 01 and 02", kTables, BuildFrame("25", {"5", "1200", "T"}),
       ecfsim::kTaxRateProgrammed},
      {"tax rate added after the day's first sale", closed, BuildFrame("25", {"3", "1200", "T"}),
       ecfsim::kTablesLocked},
      {"payment form renamed after the day's first sale", closed, BuildFrame("23", {"2", "PIX"}),
       ecfsim::kTablesLocked},
      {"payment form added after the day's first sale", closed, BuildFrame("23", {"3", "PIX"}),
       ecfsim::kTablesLocked},
      {"non-linked form renamed after a non-linked document", sangria,
       BuildFrame("24", {"1", "RETIRADA"}), ecfsim::kTablesLocked},
      {"second subtotal discount", Join(one_item, {BuildFrame("19", {"", "", "1,00"})}),
       BuildFrame("19", {"", "", "1,00"}), ecfsim::kPastThatStep},
      {"surcharge after a subtotal discount", Join(one_item, {BuildFrame("19", {"", "", "1,00"})}),
       BuildFrame("18", {"", "", "1,00"}), ecfsim::kPastThatStep},
      {"slip for a form the receipt was not paid by", closed,
       BuildFrame("50", {"2", "", "10,00", "", "1", "T", "1", "1"}), ecfsim::kNoPaymentToLink},
      {"slip for a form never loaded", closed, BuildFrame("27", {"9", "", "10,00", "T", "1", "1"}),
       ecfsim::kNoPaymentToLink},
      {"slip by sequence for a form the receipt was not paid by", closed,
       BuildFrame("44", {"1", "2", "T"}), ecfsim::kNoPaymentToLink},
      {"slip above its payment", closed,
       BuildFrame("36", {"1", "", "1234", "99,00", "T", "1", "1"}), ecfsim::kLinkedAbovePayment},
      {"second slip for one payment", slip_ended, slip_by_cash, ecfsim::kNoPaymentToLink},
      {"sale on a new date before the Z report", closed, Sale("1", "1"), ecfsim::kZPending, kDay},
      {"header on a new date before the Z report", closed, BuildFrame("11", {}), ecfsim::kZPending,
       kDay},
      {"non-linked document on a new date before the Z report", closed,
       BuildFrame("42", {"1", "", "10,00"}), ecfsim::kZPending, kDay},
      {"slip on a new date before the Z report", closed, slip_by_cash, ecfsim::kZPending, kDay},
      {"clock set back a minute after an X report", after_x,
       BuildFrame("22", {"0", "14122026", "0959"}), ecfsim::kClockNotSettable},
      {"clock set to another century", after_x, BuildFrame("22", {"0", "14122001", "100000"}),
       ecfsim::kClockNotSettable},
      {"clock set to another year after the Z report", after_z,
       BuildFrame("22", {"0", "13032031", "080000"}), ecfsim::kClockNotSettable},
      {"clock set on a new memory",
       {},
       BuildFrame("22", {"0", "15122026", "100000"}),
       ecfsim::kClockNotSettable},
      {"summer time left while it is off", after_z, BuildFrame("22", {"2", "", ""}),
       ecfsim::kSummerTimeAlready},
      {"summer time entered twice", in_summer_time, BuildFrame("22", {"1", "", ""}),
       ecfsim::kSummerTimeAlready},
      {"summer time left half an hour after a Z report made in it", z_in_summer_time,
       BuildFrame("22", {"2", "", ""}), ecfsim::kClockBeforeLastZ, 1800},
      {"clock behind the last document set to a time still behind it", closed,
       BuildFrame("22", {"0", "14122026", "095930"}), ecfsim::kClockBeforeLastZ, -60},
      {"clock set more than a hundred years ahead",
       {},
       BuildFrame("22", {"0", "01012200", "1000"}),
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
      {"sale while the clock is behind the Z report", after_z, Sale("1", "1"),
       ecfsim::kClockBeforeLastZ, -60},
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
      // After an X report (operation 1) the receipt is number 1 and operation 2.
      {"linked document by the receipt counter",
       Join(after_x,
            {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""})}),
       BuildFrame("44", {"1", "1", "T"}), ecfsim::kNothingToActOn},
      {"second reprint of a slip",
       Join(slip_ended, {BuildFrame("44", {"1", "1", "T"}), BuildFrame("45", {})}),
       BuildFrame("44", {"1", "1", "T"}), ecfsim::kNoReprint},
      {"reprint of a slip still open", linked, BuildFrame("44", {"1", "1", "T"}),
       ecfsim::kLinkedDocumentOpen},
      {"reprint of a slip once its day has passed", slip_ended, BuildFrame("44", {"1", "1", "T"}),
       ecfsim::kZPending, kDay},
      {"free lines in a receipt", one_item, BuildFrame("48", {"5", "MESA"}), ecfsim::kReceiptOpen},
      {"free lines after the Z report", after_z, BuildFrame("48", {"5", "MESA"}),
       ecfsim::kDayClosed},
      {"advertising after the Z report", after_z, BuildFrame("12", {"OFERTA"}), ecfsim::kDayClosed},
      {"long advertising on the next day before the Z report", closed, BuildFrame("57", {"OFERTA"}),
       ecfsim::kZPending, kDay},
      {"sale in a management report", report, Sale("1", "1"), ecfsim::kLinkedDocumentOpen},
      {"Z report in a management report", report, BuildFrame("08", {"1"}),
       ecfsim::kLinkedDocumentOpen},
      {"slip in a management report", Join(closed, {BuildFrame("48", {"5", "MESA"})}), slip_by_cash,
       ecfsim::kLinkedDocumentOpen},
      {"a receipt's cancellation after a management report",
       Join(closed, {BuildFrame("48", {"5", "MESA"}), BuildFrame("45", {})}),
       BuildFrame("07", {""}), ecfsim::kNothingToActOn},
      {"authentication with no document before it", kTables, BuildFrame("29", {"AUT"}),
       ecfsim::kNotAuthenticable},
      {"fifth authentication of a receipt", Join(closed, Frames(4, BuildFrame("29", {"AUT"}))),
       BuildFrame("29", {"AUT"}), ecfsim::kNotAuthenticable},
      {"authentication of a receipt after an X report", Join(closed, {BuildFrame("08", {"0"})}),
       BuildFrame("29", {"AUT"}), ecfsim::kNotAuthenticable},
      {"authentication in a receipt", one_item, BuildFrame("29", {"AUT"}), ecfsim::kReceiptOpen},
      {"cancel a receipt when there is none", kTables, BuildFrame("07", {""}),
       ecfsim::kNothingToActOn},
      {"sale while a linked document is open", linked, Sale("1", "1"), ecfsim::kLinkedDocumentOpen},
      {"clock set back a day after the Z report", after_z,
       BuildFrame("22", {"0", "13122026", "100000"}), ecfsim::kClockNotSettable},
      {"non-linked document not loaded", kTables, BuildFrame("42", {"5", "", "10,00"}),
       ecfsim::kDocumentNotLoaded},
      {"the thousandth item", full, Sale("1", "1"), ecfsim::kReceiptFull},
  };
}

// Each case runs on a printer of its own with its own clock rather than the fixture's: the prefix
// must be taken, the clock is moved, and the refused frame must return its status, leave the
// memory's saved text as it was and print nothing.
TEST_F(FiscalTest, EachRuleBreakHasItsStatusAndChangesNothing) {
  for (const BreakCase& c : BreakCases()) {
    // Declared before the printer, so it outlives the clock lambda that reads it by reference.
    int64_t now = kMonday;
    FiscalPrinter fiscal([&now] { return now; });
    for (const std::string& frame : c.before) {
      ASSERT_EQ(fiscal.Apply(frame), ecfsim::kFiscalAccepted)
          << c.name << ": " << frame.substr(2, 2);
    }
    now += c.later;
    // The memory's saved text serves as the whole state for the before-and-after comparison.
    const std::string before = ecfsim::SaveMemory(fiscal.Memory());
    std::string roll;
    EXPECT_EQ(fiscal.Apply(c.frame, &roll), c.status) << c.name;
    EXPECT_EQ(ecfsim::SaveMemory(fiscal.Memory()), before) << c.name;
    EXPECT_EQ(roll, "") << c.name;
  }
}

// After the Z, register 006 reads 1, the day's totals in 010 start again from zero while the grand
// total 001 keeps 1000, and sales are refused while an X report is still taken.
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

  // With the clock on the next date, 052 turns to 0 without any frame, and the sale opens receipt
  // 2, taking the grand total to 1000 + 500 = 1500.
  now_ += kDay;  // the next morning
  EXPECT_EQ(Reg("052"), 0);
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kFiscalAccepted);
  EXPECT_EQ(Reg("002"), 2);
  EXPECT_EQ(Reg("001"), 1500);
}

// No Z is made on the day: once the clock reaches 15/12 a sale is refused with kZPending, the Z
// then closes 14/12, the date of its sales, and 052 reads 0 at once because the clock's date is
// already past it.
TEST_F(FiscalTest, ADayPastItsDateTakesItsZReportAndTheNewDayOpensAtOnce) {
  ApplyAll(Join(
      kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""})}));
  now_ += kDay;
  EXPECT_EQ(fiscal_.Apply(Sale("1", "5,00")), ecfsim::kZPending);
  ApplyAll({BuildFrame("08", {"0"}), BuildFrame("08", {"1"})});  // X and Z reports still print
  EXPECT_EQ(Reg("053"), 14122026);  // the Z report closed the day of the sales
  EXPECT_EQ(Reg("052"), 0);
  // Rate 01 loaded again at 1800 is the rate as it stands, so it is taken; the sale then dates the
  // new day, stored as 20261215 while the registers show dates as day, month, year.
  ApplyAll({BuildFrame("15", {"1", "1800"}), Sale("1", "5,00")});
  EXPECT_EQ(Reg("002"), 2);
  EXPECT_EQ(fiscal_.Memory().day_date, 20261215);
}

// A program that loads its tables at every start: the same tables are taken at any time, a
// changed rate never, a new rate or form only between a Z report and the day's first document.
TEST_F(FiscalTest, TablesLoadedAgainAsTheyAreAreTakenAtAnyTime) {
  // Rate 03 is loaded as ISS and sold through, and the rates are named four ways, "T1", "S3", the
  // bare "3" and "01"; four sales of 10,00 make the 40,00 paid.
  ApplyAll(
      Join(kTables, {BuildFrame("25", {"3", "0500", "S"}), Sale("1", "10,00", "T1"),
                     Sale("1", "10,00", "S3"), Sale("1", "10,00", "3"), Sale("1", "10,00", "01"),
                     BuildFrame("10", {"1", "", "40,00"}), BuildFrame("09", {""})}));
  // The whole tables again mid-day, unchanged, are taken, but rate 03 loaded as kind "T" is a
  // change and is refused.
  ApplyAll(Join(kTables, {BuildFrame("25", {"3", "0500", "S"})}));  // mid-day, as they are
  EXPECT_EQ(fiscal_.Apply(BuildFrame("25", {"3", "0500", "T"})), ecfsim::kTaxRateProgrammed);
  ApplyAll({BuildFrame("08", {"1"})});
  // On the next date, after the Z and before any document, a new percentage for rate 01 is still
  // refused, while renaming form 2 and adding rate 04 are taken, leaving rates 01 to 04.
  now_ += kDay;
  EXPECT_EQ(fiscal_.Apply(BuildFrame("15", {"1", "1700"})), ecfsim::kTaxRateProgrammed);
  ApplyAll({BuildFrame("23", {"2", "PIX"}), BuildFrame("25", {"4", "1200", "T"})});
  EXPECT_EQ(fiscal_.Memory().payment_forms.at(2), "PIX");
  EXPECT_EQ(fiscal_.Memory().tax_rates.size(), 4u);
}

// Summer time moves the clock an hour, printed as a notice, between a Z report and the day's
// first document; it is left only once the clock, an hour back, is not behind the last document
// or notice printed.
TEST_F(FiscalTest, SummerTimeMovesTheClockAnHourAndNeverBehindWhatWasPrinted) {
  // The Z at 10:00 opens the window for summer time; entering it moves the printer's clock to
  // 11:00, sets register 054 and prints a notice stamped 11:00.
  ApplyAll(Join(kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}),
                          BuildFrame("09", {""}), BuildFrame("08", {"1"})}));
  ApplyAll({BuildFrame("22", {"1", "", ""})});
  EXPECT_EQ(Reg("051"), 110000);
  EXPECT_EQ(Reg("054"), 1);
  EXPECT_TRUE(RollHas("[SUMMER TIME ON 14/12/2026 11:00:00]")) << roll_;
  now_ += 600;  // 11:10: an hour back would be before the notice of 11:00
  EXPECT_EQ(fiscal_.Apply(BuildFrame("22", {"2", "", ""})), ecfsim::kClockBeforeLastZ);
  // An equal time is allowed: leaving at printer time 12:00 sets 11:00, the notice's own time.
  now_ += 3000;
  ApplyAll({BuildFrame("22", {"2", "", ""})});  // 12:00 back to 11:00
  EXPECT_EQ(Reg("051"), 110000);
  EXPECT_EQ(Reg("054"), 0);
  // Entered again with no document since the Z; summer time then carries over the date change, the
  // printer still an hour ahead on 15/12.
  ApplyAll({BuildFrame("22", {"1", "", ""})});
  now_ += kDay;  // the next day in summer time
  EXPECT_EQ(Reg("050"), 15122026);
  EXPECT_EQ(Reg("051"), 120000);
  ApplyAll({BuildFrame("08", {"0"})});  // an X report is printed too
  // Host 11:59:59, printer 12:59:59: going back would give 11:59:59, a second before the X report
  // printed at 12:00; one second more makes it equal and it is taken.
  now_ += 3599;
  EXPECT_EQ(fiscal_.Apply(BuildFrame("22", {"2", "", ""})), ecfsim::kClockBeforeLastZ);
  now_ += 1;
  ApplyAll({BuildFrame("22", {"2", "", ""})});
  EXPECT_EQ(Reg("051"), 120000);
}

// The host's clock went back behind the last document: documents are refused until "22" sets the
// printer's clock again, mid-day too, to no earlier than that document. Nothing else moves it.
TEST_F(FiscalTest, AClockBehindTheLastDocumentIsSetAgainToNoEarlierThanIt) {
  // After the receipt at 10:00 the host clock drops to 09:00, and sales are refused until "22"
  // sets the printer to 10:00:00, equal to the receipt, which it takes mid-day; 051 then reads
  // 100000 while the host shows 09:00, the printer an hour ahead.
  ApplyAll(Join(
      kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""})}));
  now_ -= 3600;
  EXPECT_EQ(fiscal_.Apply(Sale("1", "1,00")), ecfsim::kClockBeforeLastZ);
  ApplyAll({BuildFrame("22", {"0", "14122026", "100000"})});
  EXPECT_EQ(Reg("051"), 100000);
  // Once the clock is no longer behind, moving it forward again waits for a Z report.
  EXPECT_EQ(fiscal_.Apply(BuildFrame("22", {"0", "14122026", "100500"})), ecfsim::kClockOnlyAfterZ);
  ApplyAll({Sale("1", "1,00")});
}

// Cancelling the closed receipt takes its 10,00 out of rate 01's day total and the day net, counts
// one cancelled receipt in 003 and leaves the grand total at 1000; a second "07" finds nothing.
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

// A slip names the receipt's operation number, its purchase and the payment it goes with; "44"
// names the receipt by that number and, once every payment by its form has its slip, reprints
// the last slip once, right after it, with no operation number of its own.
TEST_F(FiscalTest, LinkedDocumentPrintsUnderItsReceiptUntilEnded) {
  // Operations run: X report 1, receipt 2 paid 6,00 and 4,00 by form 2, the "50" slip 3 for the
  // 6,00 payment; "44" names operation 2 and form 2 and, the 4,00 payment still lacking its slip,
  // is taken as slip 4, so 007 reads 2.
  ApplyAll(Join(kTables,
                {BuildFrame("08", {"0"}), Sale("1", "10,00"), BuildFrame("10", {"2", "", "6,00"}),
                 BuildFrame("10", {"2", "", "4,00"}), BuildFrame("09", {""}),
                 BuildFrame("50", {"2", "123", "6,00", "CARTAO", "1", "COMPROVANTE", "1", "1"}),
                 BuildFrame("44", {"2", "2", "SEGUNDA VIA"}), BuildFrame("45", {})}));
  EXPECT_TRUE(RollHas("OPERATION 000003             14/12/2026 10:00:00")) << roll_;
  EXPECT_TRUE(RollHas("LINKED TO OPERATION 000002")) << roll_;
  EXPECT_TRUE(RollHas("PURCHASE                                   10,00")) << roll_;
  EXPECT_TRUE(RollHas("PAYMENT CARTAO                              6,00")) << roll_;
  EXPECT_TRUE(RollHas("PAYMENT CARTAO                              4,00")) << roll_;
  EXPECT_TRUE(RollHas("COMPROVANTE")) << roll_;
  EXPECT_TRUE(RollHas("SEGUNDA VIA")) << roll_;
  EXPECT_EQ(Reg("007"), 2);
  EXPECT_EQ(fiscal_.Apply(BuildFrame("45", {})), ecfsim::kNothingToActOn);

  // Every payment by form 2 now has its slip, so "44" reprints the last one, operation 4, taking
  // no number: 009 stays 4 and 007 stays 2, and one more reprint is refused.
  ApplyAll({BuildFrame("44", {"2", "2", "REIMPRESSAO"}), BuildFrame("45", {})});
  EXPECT_TRUE(RollHas("REPRINT OF OPERATION 000004  14/12/2026 10:00:00")) << roll_;
  EXPECT_EQ(Reg("009"), 4);  // a reprint takes no operation number
  EXPECT_EQ(Reg("007"), 2);
  EXPECT_EQ(fiscal_.Apply(BuildFrame("44", {"2", "2", "REIMPRESSAO"})), ecfsim::kNoReprint);
}

// Free text is printed in a management report: a document of its own, which the first text
// opens and "45" ends, or in the slip open; of "48", only the bytes its count covers.
TEST_F(FiscalTest, FreeTextIsPrintedInAManagementReportOrAnOpenSlip) {
  // The area holds an earlier frame's leftovers after a NUL; the count 020 covers the 19
  // characters of the text and the NUL, so "T1UN0" and the rest are not printed. The replace lays
  // the area into the frame at offset 7.
  ApplyAll(kTables);
  std::string area = "MESA 12 CONFERENCIA";
  area += std::string(1, '\0') + "1 10,00T1UN0";  // what an earlier frame left in the area
  std::string frame = BuildFrame("48", {"020", ""});
  frame.replace(7, area.size(), area);
  // The first text opens a management report as operation 1, "12" prints into it and "45" ends it;
  // the report also dates the day.
  ApplyAll({frame, BuildFrame("12", {"OFERTA DO DIA"}), BuildFrame("45", {})});
  EXPECT_TRUE(RollHas("OPERATION 000001             14/12/2026 10:00:00")) << roll_;
  EXPECT_TRUE(RollHas("               MANAGEMENT REPORT")) << roll_;
  EXPECT_TRUE(RollHas("MESA 12 CONFERENCIA")) << roll_;
  EXPECT_TRUE(RollHas("OFERTA DO DIA")) << roll_;
  EXPECT_TRUE(RollHas("END OF MANAGEMENT REPORT")) << roll_;
  EXPECT_EQ(roll_.find("T1UN0"), std::string::npos) << roll_;
  EXPECT_EQ(Reg("016"), 1);
  EXPECT_EQ(Reg("009"), 1);
  EXPECT_EQ(fiscal_.Memory().day_date, 20261214);  // a document of the day

  // Inside an open slip, "48" prints only the 9 bytes its count covers, "ASSINATUR", and opens no
  // management report, so 016 stays 1 and 009 reaches 3 with the receipt and the slip.
  ApplyAll({Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""}),
            BuildFrame("50", {"1", "", "10,00", "", "1", "COMPROVANTE", "1", "1"}),
            BuildFrame("48", {"9", "ASSINATURA"}), BuildFrame("45", {})});
  EXPECT_TRUE(RollHas("ASSINATUR")) << roll_;
  EXPECT_EQ(Reg("016"), 1);  // in the slip: no report of its own
  EXPECT_EQ(Reg("009"), 3);
}

// An authentication prints the last document's operation number and value, right after it and
// at most four times.
TEST_F(FiscalTest, AnAuthenticationPrintsTheLastDocumentsValueFourTimesAtMost) {
  // The non-linked document is operation 1 at 5,00 and the receipt operation 2 at 10,00; each
  // authentication prints the last document's number and value.
  ApplyAll(Join(kTables, {BuildFrame("42", {"1", "", "5,00"}), Sale("1", "10,00"),
                          BuildFrame("10", {"1", "", "10,00"}), BuildFrame("09", {""})}));
  for (int i = 0; i < ecfsim::kAuthenticationsPerValue; ++i) {
    ApplyAll({BuildFrame("29", {"DEPOSITO"})});
  }
  EXPECT_TRUE(RollHas("AUTHENTICATION ECFSIM 000001 14/12/2026 10:00:00")) << roll_;
  EXPECT_TRUE(RollHas("OPERATION 000002                           10,00")) << roll_;
  // A fifth is refused; a new non-linked document, operation 3, starts the count again, and an
  // empty text is taken.
  EXPECT_EQ(fiscal_.Apply(BuildFrame("29", {"DEPOSITO"})), ecfsim::kNotAuthenticable);
  ApplyAll({BuildFrame("42", {"1", "", "5,00"}), BuildFrame("29", {""})});
  EXPECT_TRUE(RollHas("OPERATION 000003                            5,00")) << roll_;
}

// A raw "EmiteLeituraX" is an X report of the real memory, under the rules of "08"; any other raw
// command is refused and changes nothing.
TEST_F(FiscalTest, ARawXReadingIsARealXReport) {
  // The raw X comes after a Z report, so it must still be allowed once the day is closed;
  // operations are the receipt 1, the Z 2 and this X 3, as 009 shows.
  ApplyAll(Join(kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}),
                          BuildFrame("09", {""}), BuildFrame("08", {"1"})}));
  // Wraps text in a raw frame: ESC, "f60", four digits of length, then the text, so
  // "EmiteLeituraX;" gives "0014". ESC and "f60" are split into two literals so that the hex
  // escape does not take "f60" as digits. Take returns true for refused commands too; the outcome
  // is in reply.
  const auto raw = [this](const std::string& text) {
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", text.size());
    std::string reply, roll;
    EXPECT_TRUE(fiscal_.Take("\x1b"
                             "f60" +
                                 std::string(length) + text,
                             &reply, &roll));
    roll_ += roll;
    return reply;
  };
  EXPECT_EQ(raw("EmiteLeituraX;"), "EmiteLeituraX;\nOK\n");  // after the Z report too
  EXPECT_TRUE(RollHas("                    X REPORT")) << roll_;
  EXPECT_TRUE(RollHas("GRAND TOTAL                                10,00")) << roll_;
  EXPECT_EQ(roll_.find("000000012345"), std::string::npos) << roll_;
  EXPECT_EQ(Reg("005"), 1);
  EXPECT_EQ(Reg("009"), 3);
  // An unknown raw command answers with a message, and the saved memory is compared to show it
  // changed nothing.
  const std::string before = ecfsim::SaveMemory(fiscal_.Memory());
  EXPECT_EQ(raw("ImprimeQualquer;"),
            "ImprimeQualquer;\nUNKNOWN COMMAND: the simulated printer carries out EmiteLeituraX "
            "alone\n");
  EXPECT_EQ(ecfsim::SaveMemory(fiscal_.Memory()), before);
  // On the next date a sale opens a receipt, so the raw X meets the refusal "08" would meet, and
  // the X count in 005 stays 1.
  now_ += kDay;
  ApplyAll({Sale("1", "10,00")});
  EXPECT_EQ(raw("EmiteLeituraX;"), "EmiteLeituraX;\nREFUSED D: a receipt is open\n");
  EXPECT_EQ(Reg("005"), 1);
}

// Long random runs of every fiscal command, the clock moving on (and now and then back): no frame
// the rules accept leaves a memory that the checks of a state file would refuse (the printer
// would answer kMemoryNotStored for it), and every memory reads back from its text as it is.
TEST_F(FiscalTest, NoRunOfFramesLeavesAMemoryTheChecksRefuse) {
  // A slip for the receipt's payment by form 2, whose 20,00 covers the 10,00 sale.
  const std::string slip = BuildFrame("50", {"2", "", "20,00", "", "1", "T", "1", "1"});
  const std::string by_operation;  // "44" naming the last receipt, read from register 009 after it
  const Frames receipt = {Sale("1", "10,00"), BuildFrame("10", {"2", "", "20,00"}),
                          BuildFrame("09", {""})};
  // Groups of frames picked at random and applied in full; a complete receipt and "45" are listed
  // twice so they come up more often.
  const std::vector<Frames> menu = {
      kTables,
      receipt,
      receipt,
      Join(receipt, {slip}),
      Join(receipt, {slip, by_operation}),
      {Sale("1", "10,00")},
      {Sale("2,5", "3,99", "T2")},
      {Sale("1", "1,00", "F")},
      {Sale("1", "7", "S3")},
      {BuildFrame("06", {""})},
      {BuildFrame("17", {"1"})},
      {BuildFrame("20", {"0", "", "0,50"})},
      {BuildFrame("20", {"1", "", "10,00"})},
      {BuildFrame("18", {"", "", "0,30"})},
      {BuildFrame("19", {"", "", "0,70"})},
      {BuildFrame("10", {"1", "", "5,00"})},
      {BuildFrame("10", {"2", "", "20,00"})},
      {BuildFrame("09", {""})},
      {BuildFrame("07", {""})},
      {BuildFrame("11", {})},
      {BuildFrame("08", {"0"})},
      {BuildFrame("08", {"1"})},
      {BuildFrame("42", {"1", "", "2,00"})},
      {slip},
      {BuildFrame("27", {"1", "", "5,00", "T", "1", "1"})},
      {by_operation},
      {BuildFrame("45", {})},
      {BuildFrame("45", {})},
      {BuildFrame("48", {"4", "MESA"})},
      {BuildFrame("12", {"OFERTA"})},
      {BuildFrame("29", {"AUT"})},
      {BuildFrame("22", {"1", "", ""})},
      {BuildFrame("22", {"2", "", ""})},
      {BuildFrame("22", {"0", "14122026", "100000"})},
      {BuildFrame("25", {"3", "0500", "S"})},
      {BuildFrame("23", {"3", "VALE"})},
      {BuildFrame("13", {"1", "LOJA", "", "", "", ""})},
  };
  // A fixed seed, so every run of the test draws the same frames and clock moves and a failure
  // repeats.
  std::mt19937 random(20261214);
  std::map<std::string, int> accepted;  // by code
  // 50 runs of 1000 picks, each on a new printer starting at kMonday.
  for (int run = 0; run < 50; ++run) {
    int64_t now = kMonday;
    FiscalPrinter fiscal([&now] { return now; });
    for (int i = 0; i < 1000; ++i) {
      // Of 100 draws, 80 move the clock by step × 7, 0 to 553 seconds, 15 by an hour, 3 by a day
      // and 2 back by two minutes.
      const int step = static_cast<int>(random() % 100);
      now += step < 80 ? step * 7 : step < 95 ? 3600 : step < 98 ? kDay : -120;
      for (const std::string& listed : menu[random() % menu.size()]) {
        // The empty marker becomes a "44" naming, with form 2, the operation of the receipt in
        // memory when it is applied, so it follows whatever receipt the run left last.
        const std::string frame =
            !listed.empty()
                ? listed
                : BuildFrame("44", {std::to_string(fiscal.Memory().receipt.operation), "2", "T"});
        // Refusals are expected and pass; only kMemoryNotStored fails the test, and accepted
        // frames are tallied by their code.
        const uint8_t status = fiscal.Apply(frame);
        ASSERT_NE(status, ecfsim::kMemoryNotStored)
            << "run " << run << ", step " << i << ": " << frame.substr(2, 2);
        if (status == ecfsim::kFiscalAccepted) ++accepted[frame.substr(2, 2)];
      }
    }
    // At the end of a run the memory is saved as text, loaded back through LoadMemory's checks and
    // saved again, and the two texts must match.
    ecfsim::FiscalMemory back;
    std::string error;
    const std::string text = ecfsim::SaveMemory(fiscal.Memory());
    ASSERT_TRUE(ecfsim::LoadMemory(text, &back, &error)) << error;
    EXPECT_EQ(ecfsim::SaveMemory(back), text);
  }
  // The runs went through every kind of document.
  for (const char* code :
       {"05", "07", "08", "09", "18", "19", "22", "29", "42", "44", "45", "48", "50"}) {
    // Every listed code must be accepted more than 20 times over all runs, so the random walk
    // reaches each kind of document instead of stalling on refusals.
    EXPECT_GT(accepted[code], 20) << code;
  }
}

}  // namespace
