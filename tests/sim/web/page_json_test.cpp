// What the page is sent: frames with their answers and what they printed, where the paper is cut,
// the fiscal memory's panel, and the faults in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/fiscal_status.h"
#include "fiscal/roll_lines.h"
#include "fiscal_test_support.h"
#include "json_text.h"
#include "page_json.h"

namespace {

using ecfsim::FrameEvent;
using simtest::BuildFrame;

// The plan keeps its defaults and the roll is empty unless given, so each case sets only what it
// tests.
FrameEvent Event(const std::string& frame, const std::string& reply, const std::string& roll = "") {
  FrameEvent e;
  e.frame = frame;
  e.reply = reply;
  e.roll = roll;
  return e;
}

bool Has(const std::string& json, const std::string& part) {
  return json.find(part) != std::string::npos;
}

TEST(JsonTextTest, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(ecfsim::web::JsonQuoted("a\"b\\c\nd\x01\x7f"
                                    "\xc3\xa7"),
            "\"a\\\"b\\\\c\\nd\\u0001\\u007f\xc3\xa7\"");
  EXPECT_EQ(ecfsim::web::JsonObject().Text("a", "x").Number("n", -2).Flag("f", true).Close(),
            "{\"a\":\"x\",\"n\":-2,\"f\":true}");
}

// The roll is decoded as Windows-1252, as the paper shows it: a byte the driver sent in another
// code page shows wrong, and bytes Windows-1252 leaves undefined stay visible as such.
TEST(PageJsonTest, RollLinesAreWindows1252) {
  // Each byte maps to one character, so a byte above 0x7f becomes a two-byte UTF-8 sequence, and a
  // UTF-8 pair sent raw turns into two characters. The undefined 0x81 shows as <81>.
  EXPECT_EQ(ecfsim::web::RollLinesUtf8("CAF\xc9\nA\xc3\x87UCAR\nX\x81Y\n"),
            (std::vector<std::string>{"CAF\xc3\x89", "A\xc3\x83\xe2\x80\xa1UCAR", "X<81>Y"}));
}

TEST(PageJsonTest, PaperIsCutAfterWholeDocumentsOnly) {
  // A fiscal roll counts as finished when it ends with this text, not when it only starts with it.
  const std::string end = ecfsim::RollDouble();
  struct Case {
    const char* what;
    const char* code;
    std::string roll;
    bool fiscal;
    bool cut;
  } cases[] = {
      {"fiscal receipt closed", "09", "CHANGE 0,00\n" + end, true, true},
      {"fiscal receipt opened by its first sale", "05", end + "RECEIPT 000001\n---\n", true, false},
      {"fiscal Z report", "08", end + "Z REPORT\n" + end, true, true},
      {"fiscal refusal prints nothing", "09", "", true, false},
      {"plain receipt closed", "09", "RECEIPT CLOSED OBRIGADO\n", false, true},
      {"plain sale", "05", "ITEM 1 ARROZ\n", false, false},
      {"paper cut command", "46", "PAPER CUT\n", false, true},
  };
  // In plain mode these cases cut after codes 09 and 46 but not after a 05 sale; in fiscal mode an
  // empty roll from a refusal is never cut.
  for (const Case& c : cases) {
    EXPECT_EQ(ecfsim::web::EndsDocument(c.code, c.roll, c.fiscal), c.cut) << c.what;
  }
}

TEST(PageJsonTest, AnswersMeanWhatThePrinterDid) {
  // The literal is split so the hex escape stops before f; written as one string, f would join the
  // escape as a hex digit.
  FrameEvent silent = Event("\x1b"
                            "f00",
                            "");
  // Both events have an empty reply, so only the plan tells silence from a hang-up.
  silent.plan.answer = false;
  FrameEvent hung = Event("\x1b"
                          "f00",
                          "");
  hung.plan.hang_up = true;
  // Single reply bytes map to fixed meanings: '!' accepted, 'X' paper out, 'd' printer error. Any
  // other byte is reported by its value, '@' being 64. Longer replies are judged by the frame's
  // code.
  struct Case {
    FrameEvent event;
    const char* meaning;
  } cases[] = {
      {Event("\x1b"
             "f00",
             "!"),
       "accepted"},
      {Event("\x1b"
             "f00",
             "X"),
       "paper out: the roll could not be printed"},
      {Event("\x1b"
             "f00",
             "d"),
       "printer error: the mechanism stopped"},
      {Event("\x1b"
             "f00",
             "@"),
       "status byte 64, as set for this command"},
      {Event(BuildFrame("04", {"020"}), std::string(12, '0')), "register data, 12 of 30 bytes"},
      {Event(BuildFrame("53", {}), "\x02"
                                   "123"),
       "CMC-7 data follows"},
      {silent, "no answer: the printer kept silent"},
      {hung, "no answer: the printer hung up the line"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ecfsim::web::AnswerMeaning(c.event), c.meaning) << c.meaning;
  }
}

TEST(PageJsonTest, FrameCarriesItsFieldsAnswerAndRoll) {
  FrameEvent sale = Event(fiscaltest::Sale("1,000", "23,90", "T1", "A\xc7UCAR"), "!",
                          "001 7891000100103 A\xc7UCAR\n");
  sale.plan.delay_ms = 500;
  // The second argument appears in the JSON as seq.
  const std::string json = ecfsim::web::FrameJson(sale, 7, true);
  EXPECT_TRUE(Has(json, "\"seq\":7")) << json;
  EXPECT_TRUE(Has(json, "\"code\":\"05\",\"name\":\"ecf_VendaItem\"")) << json;
  // The field is shown inside a quoted string, so its quotes come escaped, and its raw byte above
  // 0x7f is turned into UTF-8 as on the roll.
  EXPECT_TRUE(Has(json, "\\\"A\xc3\x87UCAR\\\"")) << json;  // the field, as ecfdecode shows it
  EXPECT_TRUE(Has(json, "\"status\":33,\"meaning\":\"accepted\"")) << json;
  EXPECT_TRUE(Has(json, "\"notes\":[\"after 500 ms\"]")) << json;
  EXPECT_TRUE(Has(json, "\"refused\":false,\"unanswered\":false")) << json;
  EXPECT_TRUE(Has(json, "\"roll\":[\"001 7891000100103 A\xc3\x87UCAR\"],\"cut\":false")) << json;

  FrameEvent lost = Event(fiscaltest::Sale("1,000", "1,00"), "X");
  lost.plan.lose_reply = true;
  const std::string refused = ecfsim::web::FrameJson(lost, 8, true);
  EXPECT_TRUE(Has(refused, "\"status\":88,")) << refused;
  // Setting lose_reply marks the frame unanswered, even though the reply byte 'X', 88, is still
  // recorded and read as a refusal.
  EXPECT_TRUE(Has(refused, "\"refused\":true,\"unanswered\":true")) << refused;
  EXPECT_TRUE(Has(refused, "answer lost: carried out, not sent")) << refused;
}

TEST(PageJsonTest, MemoryPanelShowsTheDayCountersAndTables) {
  const ecfsim::FiscalMemory m = fiscaltest::RichMemory();
  // The clock is a 14-digit number in year, month, day, hour, minute, second order, shown day
  // first with slashes.
  const std::string open = ecfsim::web::MemoryJson(m, 20261214120000);
  EXPECT_TRUE(Has(open, "\"clock\":\"14/12/2026 12:00:00\"")) << open;
  EXPECT_TRUE(Has(open, "\"state\":\"open\",\"date\":\"14/12/2026\",\"last_z\":\"13/12/2026\""))
      << open;
  EXPECT_TRUE(Has(open, "\"grand_total\":\"987,65\"")) << open;
  EXPECT_TRUE(Has(open, "\"operations\":28,\"receipts\":7")) << open;
  EXPECT_TRUE(Has(open, "\"gross\":\"75,20\"")) << open;
  EXPECT_TRUE(Has(open, "{\"name\":\"T03\",\"rate\":\"5,00%\",\"kind\":\"ISS\"}")) << open;
  EXPECT_TRUE(Has(open, "{\"number\":2,\"name\":\"CARTAO CREDITO\"}")) << open;
  EXPECT_TRUE(Has(open, "\"linked_open\":true")) << open;
  // A clock a day past the open day gives Z pending; a Z dated the same day closes the day; a
  // clock earlier than the last document gets its own state.
  EXPECT_TRUE(Has(ecfsim::web::MemoryJson(m, 20261215080000), "\"state\":\"Z pending\""));
  ecfsim::FiscalMemory closed = m;
  closed.last_z_date = 20261214;
  EXPECT_TRUE(Has(ecfsim::web::MemoryJson(closed, 20261214230000), "\"state\":\"closed by Z\""));
  EXPECT_TRUE(Has(ecfsim::web::MemoryJson(m, 20261214100000),
                  "\"state\":\"clock behind the last document\""));
}

TEST(PageJsonTest, FaultsInForceAreListed) {
  ecfsim::SimPrinter::Behaviours now;
  now.paper_out = true;
  now.faults.silent[ecfsim::Faults::kAnyCode] = 1;
  now.faults.lost_reply["05"] = ecfsim::Faults::kAlways;
  now.faults.silent["09"] = 0;  // used up: not shown
  now.replies.status["05"] = 70;
  now.replies.reading_text = std::string(100000, 'r');
  const std::string json = ecfsim::web::BehavioursJson(now);
  EXPECT_TRUE(Has(json, "\"paper_out\":true,\"printer_error\":false")) << json;
  EXPECT_TRUE(Has(json, "\"silent\":[{\"code\":\"any\",\"frames\":1}]")) << json;
  // kAlways is written as -1 frames, as kAnyCode is written as "any" above.
  EXPECT_TRUE(Has(json, "\"lost_reply\":[{\"code\":\"05\",\"frames\":-1}]")) << json;
  EXPECT_TRUE(Has(json, "\"status\":[{\"code\":\"05\",\"byte\":70}]")) << json;
  // A long reading text is replaced by its size, which keeps the whole JSON under 2000 bytes; the
  // failure message prints only the first 400.
  EXPECT_TRUE(Has(json, "... (100000 bytes)")) << json.substr(0, 400);
  EXPECT_LT(json.size(), 2000u);
}

}  // namespace
