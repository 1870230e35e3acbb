// The fiscal connection library stand-in, loaded from its build directory as the driver loads it,
// talking to the simulated printer.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "replies.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using FiscalConnectionFn = int (*)(char*);
using ProcessFiscalCmdFn = int (*)(const char*, int, char*, int*, int, int);
using FechaPortaFn = int (*)();

// These are the variables the library reads to force its answers and to log its calls. They are
// unset before and after each test so that a setting cannot carry over into the next test.
const char* const kOverrides[] = {"NORRIVEL_CONNECT", "NORRIVEL_PROCESS", "NORRIVEL_SHORT",
                                  "NORRIVEL_CLOSE",   "NORRIVEL_POLL",    "NORRIVEL_LOG"};

class NorrivelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kOverrides) unsetenv(name);
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-test.
    // RTLD_LOCAL keeps the library's symbols out of the global scope.
    library_ = dlopen(NORRIVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    connect_ = reinterpret_cast<FiscalConnectionFn>(dlsym(library_, "FiscalConnection"));
    process_ = reinterpret_cast<ProcessFiscalCmdFn>(dlsym(library_, "ProcessFiscalCmd"));
    close_ = reinterpret_cast<FechaPortaFn>(dlsym(library_, "FechaPorta"));
    ASSERT_TRUE(connect_ && process_ && close_);
    // The printer must be running before Connect, which opens device_.
    ASSERT_TRUE(printer_.Start());
    device_ = printer_.device_path();
  }

  void TearDown() override {
    // The port is closed before dlclose, while the library's code is still mapped.
    if (close_ != nullptr) close_();
    for (const char* name : kOverrides) unsetenv(name);
    if (library_ != nullptr) dlclose(library_);
  }

  // FiscalConnection takes a non-const char*, so it is handed the address of device_'s first
  // character.
  int Connect() { return connect_(&device_[0]); }

  // One exchange in a single buffer for request and reply, as the driver makes it.
  int Process(const std::string& frame, int* reply_len, std::string* reply, int timeout_s = 2) {
    // The same buffer_ carries the request in and the reply out, so the reply overwrites the
    // request; a frame must fit in its 4096 bytes.
    std::memcpy(buffer_, frame.data(), frame.size());
    int result =
        process_(buffer_, static_cast<int>(frame.size()), buffer_, reply_len, timeout_s, 1);
    // A negative length is clamped to zero so that assign never gets a huge size_t.
    reply->assign(buffer_, static_cast<size_t>(std::max(*reply_len, 0)));
    return result;
  }

  ecfsim::SimPrinter printer_;
  std::string device_;
  void* library_ = nullptr;
  FiscalConnectionFn connect_ = nullptr;
  ProcessFiscalCmdFn process_ = nullptr;
  FechaPortaFn close_ = nullptr;
  char buffer_[4096] = {0};
};

TEST_F(NorrivelTest, StatusExchangeDeliversOneBang) {
  ASSERT_EQ(Connect(), 1);
  // The caller asks for at most one byte, and the status answer is that single byte.
  int len = 1;
  std::string reply;
  EXPECT_EQ(Process("\x1b"
                    "f00",
                    &len, &reply),
            0);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(reply, "!");
  EXPECT_EQ(printer_.Frames(), std::vector<std::string>{"\x1b"
                                                        "f00"});
}

TEST_F(NorrivelTest, SilenceGivesNoReplyAfterTheTimeout) {
  ASSERT_EQ(Connect(), 1);
  printer_.SetSilent("00");
  int len = 1;
  std::string reply;
  // The printer stays silent, so the call waits out its one-second timeout and returns -101 with
  // nothing delivered.
  EXPECT_EQ(Process("\x1b"
                    "f00",
                    &len, &reply, 1),
            -101);
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(printer_.WaitForFrames(1, 1000));  // the request did go out
}

TEST_F(NorrivelTest, DeliversNoMoreThanAskedAndNoMoreThanNorrivelShort) {
  ASSERT_EQ(Connect(), 1);
  const std::string frame = simtest::BuildFrame("04", {"3"});
  const std::string data = ecfsim::RegisterData("  3");
  struct Case {
    const char* short_env;
    int reply_len;
    std::string expected;
  } cases[] = {
      {nullptr, 30, data},
      {nullptr, 10, data.substr(0, 10)},
      {"5", 30, data.substr(0, 5)},
  };
  for (const Case& c : cases) {
    // Only the last case sets NORRIVEL_SHORT, so the earlier ones run without it.
    if (c.short_env != nullptr) setenv("NORRIVEL_SHORT", c.short_env, 1);
    int len = c.reply_len;
    std::string reply;
    EXPECT_EQ(Process(frame, &len, &reply), 0);
    EXPECT_EQ(reply, c.expected);
  }
}

TEST_F(NorrivelTest, NullRequestCollectsTheRestOfAStream) {
  ASSERT_EQ(Connect(), 1);
  printer_.SetReadingText("DATA LINE\r\n");
  int len = 1;
  std::string reply;
  // In mode 4 the reading goes to the computer: the command itself is answered with "!" and the
  // text follows as a stream.
  EXPECT_EQ(Process(simtest::BuildFrame("16", {"4", "1", "2", "0"}), &len, &reply), 0);
  EXPECT_EQ(reply, "!");
  len = 4095;
  // A null request of length 0 sends nothing and collects what the printer sent after the answer,
  // here the text and a closing 0x03.
  EXPECT_EQ(process_(nullptr, 0, buffer_, &len, 1, 1), 0);
  EXPECT_EQ(std::string(buffer_, static_cast<size_t>(len)), "DATA LINE\r\n\x03");
  // Nothing more to collect.
  len = 4095;
  // Once the stream is drained, a further collection times out with -101.
  EXPECT_EQ(process_(nullptr, 0, buffer_, &len, 1, 1), -101);
  EXPECT_EQ(len, 0);
}

TEST_F(NorrivelTest, EnvironmentForcesEveryAnswer) {
  setenv("NORRIVEL_CONNECT", "3", 1);
  EXPECT_EQ(Connect(), 3);  // still connected: 3 means the library carries the exchanges
  setenv("NORRIVEL_PROCESS", "-102", 1);
  int len = 1;
  std::string reply;
  // The forced result replaces only the return value.
  EXPECT_EQ(Process("\x1b"
                    "f00",
                    &len, &reply),
            -102);
  EXPECT_EQ(reply, "!");  // the exchange still took place
  setenv("NORRIVEL_CLOSE", "7", 1);
  EXPECT_EQ(close_(), 7);

  // Each forced value comes back as it is, zero and negative ones included.
  for (const char* forced : {"0", "2", "7", "-1"}) {
    setenv("NORRIVEL_CONNECT", forced, 1);
    EXPECT_EQ(Connect(), std::atoi(forced));
  }
}

TEST_F(NorrivelTest, PollsAloneCanBeForcedToFailAndEveryCallIsLogged) {
  const std::string log = simtest::TempFile("norrivel-log");
  setenv("NORRIVEL_LOG", log.c_str(), 1);
  // NORRIVEL_POLL touches only null-request calls: the framed exchange still returns 0.
  setenv("NORRIVEL_POLL", "-100", 1);
  ASSERT_EQ(Connect(), 1);
  printer_.SetReadingText("DATA");
  int len = 1;
  std::string reply;
  EXPECT_EQ(Process(simtest::BuildFrame("16", {"4", "1", "2", "0"}), &len, &reply, 5), 0);
  len = 4095;
  EXPECT_EQ(process_(nullptr, 0, buffer_, &len, 1, 1), -100);
  // Each call logs one line. For a null request the log shows "null", and "delivered=5" counts
  // "DATA" plus the closing 0x03 even though the result was forced to -100.
  EXPECT_EQ(simtest::ReadFile(log),
            "request=22 max=1 timeout=5 flag=1 answer=0 delivered=1\n"
            "request=null max=4095 timeout=1 flag=1 answer=-100 delivered=5\n");
  unlink(log.c_str());
}

TEST_F(NorrivelTest, NoConnectionFailsTheExchange) {
  char missing[] = "./no-such-device";
  // A device that cannot be opened makes FiscalConnection return 0, and the exchange after it
  // fails with -100 without delivering anything.
  EXPECT_EQ(connect_(missing), 0);
  int len = 1;
  std::string reply;
  EXPECT_EQ(Process("\x1b"
                    "f00",
                    &len, &reply),
            -100);
  EXPECT_EQ(len, 0);

  ASSERT_EQ(Connect(), 1);
  // After FechaPorta the exchange fails the same way, and no frame from either attempt ever
  // reaches the printer.
  EXPECT_EQ(close_(), 0);
  len = 1;
  EXPECT_EQ(Process("\x1b"
                    "f00",
                    &len, &reply),
            -100);
  EXPECT_EQ(printer_.FrameCount(), 0u);
}

}  // namespace
