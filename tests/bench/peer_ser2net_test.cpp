// The benchmark's network peer against a real ser2net on 127.0.0.1 in front of the simulated
// printer, as the benchmark runs it: the driver's exchanges taking turns with the bare TCP
// exchange, a connection per command and held, raw TCP and RFC 2217. ser2net lets each
// connection go a moment after it closes and refuses one that comes sooner with text and a
// hang-up; on a loaded machine that moment is long. Every exchange of either side must succeed,
// run after run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "harness.h"
#include "ser2net_front.h"
#include "sim_printer.h"

namespace bench {
namespace {

class PeerThroughSer2net : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kSer2net, X_OK) != 0) GTEST_SKIP() << "ser2net is not installed";
    char pattern[] = "/tmp/tamrisk-peer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("TAMRISK_HOME", dir_.c_str(), 1);  // the driver's port map and trace
    std::string why;
    ASSERT_TRUE(printer_.Start(&why)) << why;
    ASSERT_TRUE(front_.Start(printer_.device_path(), dir_, &why)) << why;
  }

  void TearDown() override {
    front_.Stop();
    printer_.Stop();
    if (!dir_.empty()) (void)!system(("rm -rf '" + dir_ + "'").c_str());
  }

  ecfsim::SimPrinter printer_;
  Ser2netFront front_;
  std::string dir_;
};

TEST_F(PeerThroughSer2net, EveryExchangeOfEitherSideSucceedsRunAfterRun) {
  const int raw = front_.raw_port(), telnet = front_.telnet_port();
  // The peer's modes as the benchmark calls them: device name, bare port (negative: Telnet).
  const struct {
    const char* mode;
    const char* name;
    int bare_port;
    const char* exchanges;
    const char* block;
  } cases[] = {
      {"netmix", "COM5", raw, "40", "10"},
      {"netmix", "COM6", -telnet, "40", "10"},
      {"netheld", "COM8", raw, "40", "5"},
      {"netheld", "COM9", -telnet, "40", "5"},
  };
  for (int run = 0; run < 3; ++run) {
    for (const auto& c : cases) {
      const ChildResult r = bench::Run({BENCH_PEER, c.mode, TAMRISK_LIBRARY, c.name,
                                        std::to_string(c.bare_port), c.exchanges, c.block});
      EXPECT_TRUE(r.ok) << c.mode << " " << c.name << ", run " << run + 1 << ": " << r.failure;
      EXPECT_EQ(r.values.count("bare_us"), 1u) << c.mode << " " << c.name;
    }
  }
}

}  // namespace
}  // namespace bench
