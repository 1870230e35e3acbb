// Faults set while the printer runs (as the simulator's page sets them), and what a watcher of
// the printer is told of each frame.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "fiscal/fiscal_status.h"
#include "fiscal_test_support.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using ecfsim::SimPrinter;
using simtest::BuildFrame;
using simtest::TestLine;

const std::string kStatus = "\x1b"
                            "f00";
const std::string kPaperOut(1, static_cast<char>(ecfsim::kPaperOut));
const std::string kPrinterError(1, static_cast<char>(ecfsim::kPrinterError));

// Keeps every event it is told of.
class Watcher : public ecfsim::FrameObserver {
 public:
  void FrameDone(ecfsim::FrameEvent event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    told_.notify_all();
  }
  std::vector<ecfsim::FrameEvent> WaitFor(size_t count, int timeout_ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    told_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                   [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  std::vector<ecfsim::FrameEvent> events_;
};

class RunTimeFaultsTest : public ::testing::Test {
 protected:
  void Start(bool fiscal) {
    std::string error;
    if (fiscal) {
      ASSERT_TRUE(printer_.EnableFiscal("", &error, [] { return fiscaltest::kMonday; })) << error;
    }
    ASSERT_TRUE(printer_.Start(&error)) << error;
  }
  std::string Exchange(const std::string& frame, int first_ms = 3000) {
    TestLine line(printer_.device_path());
    EXPECT_TRUE(line.Send(frame));
    return line.Read(64, first_ms, 50);
  }
  SimPrinter printer_;
};

// Out of paper from the page: the status read and documents are refused, reads still answer, and
// a new roll ends it.
TEST_F(RunTimeFaultsTest, PaperOutRefusesWhatPrints) {
  Start(true);
  for (const std::string& frame : fiscaltest::Tables()) ASSERT_EQ(Exchange(frame), "!");
  printer_.SetPaperOut(true);
  EXPECT_EQ(Exchange(kStatus), kPaperOut);
  EXPECT_EQ(Exchange(fiscaltest::Sale("1,000", "2,00")), kPaperOut);
  EXPECT_EQ(Exchange(BuildFrame("04", {"020"})).size(), 30u);
  EXPECT_EQ(printer_.fiscal()->Memory().counters.receipts, 0);
  printer_.SetPaperOut(false);
  EXPECT_EQ(Exchange(fiscaltest::Sale("1,000", "2,00")), "!");
}

// A stopped mechanism answers every frame with its status and carries none out, register reads
// included; clearing the faults ends it.
TEST_F(RunTimeFaultsTest, PrinterErrorAnswersEveryFrameAndDoesNothing) {
  Start(true);
  for (const std::string& frame : fiscaltest::Tables()) ASSERT_EQ(Exchange(frame), "!");
  printer_.SetPrinterError(true);
  for (const std::string& frame :
       {kStatus, fiscaltest::Sale("1,000", "2,00"), BuildFrame("04", {"020"})}) {
    EXPECT_EQ(Exchange(frame), kPrinterError) << frame.substr(0, 4);
  }
  EXPECT_EQ(printer_.fiscal()->Memory().counters.receipts, 0);
  EXPECT_EQ(printer_.PaperRoll().find("ARROZ"), std::string::npos);
  printer_.ResetBehaviours();
  EXPECT_EQ(Exchange(fiscaltest::Sale("1,000", "2,00")), "!");
}

// Silence and lost replies for any command count down over frames of every code, after those set
// for the code itself.
TEST_F(RunTimeFaultsTest, AnyCodeFaultsCountFramesOfEveryCode) {
  Start(false);
  printer_.SetSilent(SimPrinter::kAnyCode, 2);
  EXPECT_EQ(Exchange(kStatus, 200), "");
  EXPECT_EQ(Exchange(BuildFrame("01", {}), 200), "");
  EXPECT_EQ(Exchange(kStatus), "!");

  printer_.SetLostReply(SimPrinter::kAnyCode, 1);
  printer_.SetLostReply("03", 1);
  EXPECT_EQ(Exchange(BuildFrame("03", {"5"}), 200), "");  // the code's own count first
  EXPECT_EQ(Exchange(BuildFrame("01", {}), 200), "");     // then any code's
  EXPECT_EQ(Exchange(BuildFrame("01", {})), "!");
  EXPECT_NE(printer_.PaperRoll().find("FEED 05 LINES"), std::string::npos);  // carried out
}

TEST_F(RunTimeFaultsTest, TheWatcherIsToldOfEachFrameItsAnswerAndRoll) {
  auto watcher = std::make_shared<Watcher>();
  printer_.SetObserver(watcher);
  Start(false);
  printer_.SetLostReply("01", 1);
  EXPECT_EQ(Exchange(BuildFrame("03", {"2"})), "!");
  EXPECT_EQ(Exchange(BuildFrame("01", {}), 200), "");
  printer_.SetSilent("00", 1);
  EXPECT_EQ(Exchange(kStatus, 200), "");
  const std::vector<ecfsim::FrameEvent> events = watcher->WaitFor(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].frame, BuildFrame("03", {"2"}));
  EXPECT_EQ(events[0].reply, "!");
  EXPECT_EQ(events[0].roll, "FEED 02 LINES\n");
  EXPECT_TRUE(events[1].plan.lose_reply);
  EXPECT_EQ(events[1].reply, "!");  // what would have gone
  EXPECT_EQ(events[1].roll, "DRAWER OPENED\n");
  EXPECT_FALSE(events[2].plan.answer);
  EXPECT_EQ(events[2].reply, "");
  EXPECT_LE(events[0].arrived, events[2].arrived);

  printer_.SetObserver(nullptr);
  EXPECT_EQ(Exchange(kStatus), "!");
  EXPECT_EQ(watcher->WaitFor(4, 300).size(), 3u);
}

}  // namespace
