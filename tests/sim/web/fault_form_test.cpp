// The faults the page sets on a running printer, as the form it posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "fault_form.h"
#include "sim_printer.h"

namespace {

using ecfsim::SimPrinter;
using ecfsim::web::Form;

TEST(FaultFormTest, FormsAndOptionTextsAreDecoded) {
  Form form;
  // Both '+' and %20 decode to a space and %3D to '='; a key with nothing after '=' and a bare key
  // without '=' both get an empty value.
  ASSERT_TRUE(
      ecfsim::web::ParseForm("action=options&text=--status+05%3D70%20--pace&empty=&x", &form));
  EXPECT_EQ(
      form,
      (Form{{"action", "options"}, {"text", "--status 05=70 --pace"}, {"empty", ""}, {"x", ""}}));
  // A percent sign needs two hex digits after it, so a short escape or non-hex digits fail the
  // parse.
  EXPECT_FALSE(ecfsim::web::ParseForm("a=%4", &form));
  EXPECT_FALSE(ecfsim::web::ParseForm("a=%zz", &form));

  std::vector<std::string> args;
  // Runs of blanks separate arguments and either kind of quote groups words; a quoted part joins
  // the text right after it, so 'x y'z becomes "x yz".
  ASSERT_TRUE(ecfsim::web::SplitOptions("  --free-text \"A B\"  --cmc7 'x y'z --pace ", &args));
  EXPECT_EQ(args, (std::vector<std::string>{"--free-text", "A B", "--cmc7", "x yz", "--pace"}));
  // Empty quotes still yield one empty argument.
  ASSERT_TRUE(ecfsim::web::SplitOptions("--reading-text \"\"", &args));
  EXPECT_EQ(args, (std::vector<std::string>{"--reading-text", ""}));
  // A quote left open fails the whole split.
  EXPECT_FALSE(ecfsim::web::SplitOptions("--free-text \"open", &args));
}

// Each action lands on the printer's settings; a bad one changes nothing.
TEST(FaultFormTest, ActionsSetTheFaultsAndBadOnesChangeNothing) {
  SimPrinter printer;
  // The options action reaches ApplyBehaviourOptions on the same printer through this callback.
  const ecfsim::web::ApplyOptions apply = [&printer](const std::vector<std::string>& args,
                                                     std::string* error) {
    return ecfsim::ApplyBehaviourOptions(args, &printer, error);
  };
  std::string error;
  const std::vector<Form> good = {
      {{"action", "paper-out"}, {"on", "1"}},
      {{"action", "printer-error"}, {"on", "1"}},
      {{"action", "no-answer"}, {"code", ""}, {"frames", "1"}},
      {{"action", "lost-reply"}, {"code", "05"}, {"frames", "all"}},
      {{"action", "delay"}, {"ms", "250"}},
      {{"action", "partial"}, {"bytes", "7"}},
      {{"action", "options"}, {"text", "--status 09=70 --chunks 4:10"}},
  };
  for (const Form& form : good) {
    EXPECT_TRUE(ecfsim::web::ApplyFaultForm(form, &printer, apply, &error)) << error;
  }
  SimPrinter::Behaviours now = printer.CurrentBehaviours();
  EXPECT_TRUE(now.paper_out);
  EXPECT_TRUE(now.faults.printer_error);
  // An empty code becomes kAnyCode, and "all" frames becomes kAlways on the next line.
  EXPECT_EQ(now.faults.silent, (std::map<std::string, int>{{SimPrinter::kAnyCode, 1}}));
  EXPECT_EQ(now.faults.lost_reply, (std::map<std::string, int>{{"05", SimPrinter::kAlways}}));
  EXPECT_EQ(now.faults.delay_ms, 250);
  EXPECT_EQ(now.replies.partial_register, 7);
  EXPECT_EQ(now.replies.status, (std::map<std::string, uint8_t>{{"09", 70}}));
  EXPECT_EQ(now.faults.chunk_bytes, 4);

  // Each bad form fails on its own ground: no action, an unknown action, a flag given as yes, a
  // one-digit code, a negative count, a unit after the number, a byte count the check refuses,
  // options refused while running, or an unclosed quote.
  const std::vector<Form> bad = {
      {},
      {{"action", "fire"}},
      {{"action", "paper-out"}, {"on", "yes"}},
      {{"action", "no-answer"}, {"code", "5"}, {"frames", "1"}},
      {{"action", "no-answer"}, {"code", "05"}, {"frames", "-2"}},
      {{"action", "delay"}, {"ms", "10s"}},
      {{"action", "partial"}, {"bytes", "31"}},
      {{"action", "options"}, {"text", "--delay 5 --status 05"}},  // the second is bad
      {{"action", "options"}, {"text", "--record /tmp/x"}},        // set at start only
      {{"action", "options"}, {"text", "--web 8080"}},
      {{"action", "options"}, {"text", "--free-text \"unclosed"}},
  };
  for (const Form& form : bad) {
    // Cleared each time, so every failure must write its own message.
    error.clear();
    EXPECT_FALSE(ecfsim::web::ApplyFaultForm(form, &printer, apply, &error));
    EXPECT_FALSE(error.empty());
  }
  // The first bad options text would have set the delay to 5 before its status option failed, so
  // 250 here shows that a failing text applies none of its options.
  EXPECT_EQ(printer.CurrentBehaviours().faults.delay_ms, 250);  // the bad options left it

  // The clear action drops the faults and status overrides set above.
  ASSERT_TRUE(ecfsim::web::ApplyFaultForm({{"action", "clear"}}, &printer, apply, &error));
  now = printer.CurrentBehaviours();
  EXPECT_FALSE(now.paper_out);
  EXPECT_FALSE(now.faults.printer_error);
  EXPECT_TRUE(now.faults.silent.empty());
  EXPECT_TRUE(now.replies.status.empty());
}

}  // namespace
