// One program, two threads, one driver: a point-of-sale program that sells on one thread while
// another polls the printer's status. The calls take turns, so each gets its own answer and every
// frame reaches the printer whole; the calls that only set a switch stay free while a long command
// runs.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

class Threads : public DriverOnPty {};

constexpr int kCalls = 300;

int Sale() {
  return ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0");
}

TEST_F(Threads, SalesAndStatusPollsFromTwoThreadsTakeTurns) {
  for (bool library : {false, true}) {
    const char* link = library ? "library" : "serial";
    UseFiscalLibrary(library);
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK) << link;
    // The frames as one thread alone sends them.
    ASSERT_EQ(Sale(), ECF_OK);
    ASSERT_EQ(ecf_EstadoImpressora(), ECF_OK);
    const std::vector<std::string> alone = printer.Frames();
    ASSERT_GE(alone.size(), 2u);
    const std::string sale = alone[alone.size() - 2];
    const std::string status = alone.back();
    const size_t before = alone.size();

    std::atomic<int> sales_ok{0}, polls_ok{0};
    std::thread seller([&] {
      for (int i = 0; i < kCalls; ++i) sales_ok += Sale() == ECF_OK;
    });
    std::thread poller([&] {
      for (int i = 0; i < kCalls; ++i) polls_ok += ecf_EstadoImpressora() == ECF_OK;
    });
    seller.join();
    poller.join();
    EXPECT_EQ(sales_ok, kCalls) << link;
    EXPECT_EQ(polls_ok, kCalls) << link;

    const std::vector<std::string> frames = printer.Frames();
    ASSERT_EQ(frames.size(), before + 2 * kCalls) << link;
    int sales = 0, polls = 0, other = 0;
    for (size_t i = before; i < frames.size(); ++i) {
      if (frames[i] == sale) {
        ++sales;
      } else if (frames[i] == status) {
        ++polls;
      } else {
        ++other;
      }
    }
    EXPECT_EQ(sales, kCalls) << link;
    EXPECT_EQ(polls, kCalls) << link;
    EXPECT_EQ(other, 0) << link;
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK) << link;
  }
}

// A reading that streams for about three seconds holds the driver; meanwhile another thread sets
// the trace switch and the one-shot timeout and reads the version, all before the reading ends.
// A status command from that thread waits its turn and then gets its own answer.
TEST_F(Threads, SwitchesStayFreeWhileALongCommandRuns) {
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  std::string text;
  while (text.size() < 300) text += "linha\n";
  printer.SetChunks(10, 100);
  printer.SetReadingText(text);
  const std::string path = home + "/reading.txt";
  std::atomic<bool> reading_done{false};
  int reading = -1;
  std::thread reader([&] {
    reading = ecf_LeECF("4", "1", "2", "0", path.c_str());
    reading_done = true;
  });
  ASSERT_TRUE(printer.WaitForFrames(1, 5000));
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_ProximoTimeout("5"), 5);
  char version[64] = {};
  EXPECT_GT(ecf_VersaoDLL(version), 0);
  EXPECT_FALSE(reading_done) << "the three calls waited for the reading";
  EXPECT_EQ(ecf_ProximoTimeout("0"), 0);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  reader.join();
  EXPECT_EQ(reading, ECF_OK);
  EXPECT_EQ(printer.FrameCount(), 2u);
}

}  // namespace
}  // namespace tamrisk::e2e
