// The POSIX serial port over pseudo-terminals: the test holds the master side (the "printer") and
// keeps the slave open as a simulator would; the port under test opens the slave by its path.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/posix_serial.h"
#include "test_support.h"

namespace tamrisk {
namespace {

using Bytes = std::vector<uint8_t>;

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) close(slave_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  const char* path() const { return path_.c_str(); }
  int slave() const { return slave_; }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  void Send(const Bytes& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads count bytes from the master side, giving up after a few seconds without a byte.
  Bytes Receive(size_t count) {
    Bytes got;
    uint8_t chunk[4096];
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 3000) <= 0) break;
      const ssize_t n = read(master_, chunk, std::min(sizeof(chunk), count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

LineSettings Line(uint32_t baud, bool cts_flow) {
  LineSettings s;
  s.baud = baud;
  s.byte_size = 8;
  s.cts_flow = cts_flow;
  return s;
}

PortTimeouts Timeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
  PortTimeouts t;
  t.interval_ms = interval;
  t.total_multiplier_ms = multiplier;
  t.total_constant_ms = constant;
  return t;
}

TEST(PosixDevicePath, MapsComNamesAndPassesPathsThrough) {
  struct Case {
    const char* name;
    const char* path;  // null: the name is refused
  } cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM5", "/dev/ttyS4"},
      {"com12", "/dev/ttyS11"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"./relative/tty", "./relative/tty"},
      {"COM", nullptr},
      {"COM0", nullptr},
      {"COM01", nullptr},
      {"COM1x", nullptr},
      {"COM-1", nullptr},
      {"ttyUSB0", nullptr},
      {"", nullptr},
      {"LPT1", nullptr},
  };
  for (const Case& c : cases) {
    char out[64] = "";
    const bool ok = DevicePathFor(c.name, out, sizeof(out));
    EXPECT_EQ(ok, c.path != nullptr) << c.name;
    if (ok && c.path != nullptr) {
      EXPECT_STREQ(out, c.path) << c.name;
    }
  }
  char tiny[8];
  EXPECT_FALSE(DevicePathFor("COM1", tiny, sizeof(tiny)));  // "/dev/ttyS0" needs 11 bytes
}

TEST(PosixSerialOpen, RefusesWhatDoesNotExist) {
  // No COMn here: those are the machine's real ports.
  for (const char* name : {"/nonexistent/dev/tty", "ttyUSB0", ""}) {
    PosixSerialPort port;
    EXPECT_FALSE(port.Open(name)) << name;
  }
  EXPECT_EQ(access("/nonexistent/dev/tty", F_OK), -1);  // open did not create it
}

// A device that is there but is no terminal opens; reading its line settings is what fails, so
// that the driver reports a port that cannot be configured rather than one that cannot be opened.
TEST(PosixSerialOpen, OpensWhatIsNotATerminalButCannotReadItsSettings) {
  TempDir dir;
  const std::string regular = dir.path() + "/regular-file";
  ASSERT_TRUE(std::ofstream(regular).good());
  for (const std::string& name : {std::string("/dev/null"), regular}) {
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(name.c_str())) << name;
    LineSettings settings;
    EXPECT_FALSE(port.GetSettings(&settings)) << name;
    port.Close();
  }
}

TEST(PosixSerialOpen, IsExclusiveWithinTheProcessUntilClosed) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PosixSerialPort first, second;
  ASSERT_TRUE(first.Open(pty.path()));
  EXPECT_FALSE(second.Open(pty.path()));
  EXPECT_FALSE(first.Open(pty.path()));  // already open: refused, and the open port still works
  EXPECT_TRUE(first.SetSettings(Line(9600, false)));

  int exclusive = 0;
  ASSERT_EQ(ioctl(pty.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  first.Close();
  // The exclusive flag must not outlive the port while the far end keeps the tty open.
  ASSERT_EQ(ioctl(pty.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  EXPECT_TRUE(second.Open(pty.path()));
}

TEST(PosixSerialOpen, FailsWhileAnotherProcessHoldsTheLock) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(release[1]);  // else the read below would never see the end of the pipe
    const int fd = open(pty.path(), O_RDWR | O_NOCTTY);
    const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
    (void)!write(locked[1], &ok, 1);
    char byte;
    (void)!read(release[0], &byte, 1);  // returns when the parent closes its end
    _exit(0);
  }
  close(locked[1]);
  close(release[0]);
  char ok = '0';
  ASSERT_EQ(read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');

  PosixSerialPort port;
  EXPECT_FALSE(port.Open(pty.path()));
  close(release[1]);
  int status = 0;
  waitpid(child, &status, 0);
  close(locked[0]);
  EXPECT_TRUE(port.Open(pty.path()));  // the lock went with the other process
}

TEST(PosixSerialClosed, EveryCallFails) {
  PosixSerialPort port;
  uint8_t buffer[4];
  uint32_t count = 99;
  LineSettings settings;
  PortStatus status;
  EXPECT_FALSE(port.Read(buffer, sizeof(buffer), &count));
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_FALSE(port.Write(buffer, sizeof(buffer), &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(port.GetSettings(&settings));
  EXPECT_FALSE(port.SetSettings(Line(9600, false)));
  EXPECT_FALSE(port.SetTimeouts(Timeouts(100, 100, 100)));
  EXPECT_FALSE(port.PurgeReceive());
  EXPECT_FALSE(port.PurgeTransmit());
  EXPECT_FALSE(port.QueryStatus(&status));
  EXPECT_FALSE(port.WaitForInput(10));
  port.Close();  // harmless
}

class PosixSerialPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    ASSERT_TRUE(port_.Open(pty_.path()));
    ASSERT_TRUE(port_.SetSettings(Line(9600, false)));
  }

  // Waits until the port has queued count bytes: bytes written on the master side reach the
  // slave's queue asynchronously.
  void AwaitQueued(uint32_t count) {
    PortStatus status;
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(port_.QueryStatus(&status));
      if (status.in_queue >= count) return;
      port_.WaitForInput(10);
    }
    FAIL() << "only " << status.in_queue << " bytes arrived";
  }

  Pty pty_;
  PosixSerialPort port_;
};

TEST_F(PosixSerialPty, SettingsReadBackAsSet) {
  struct Case {
    uint32_t baud;
    bool cts_flow;
  } cases[] = {{9600, true}, {9600, false}, {19200, false}, {115200, true}, {1200, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(port_.SetSettings(Line(c.baud, c.cts_flow)));
    LineSettings got;
    ASSERT_TRUE(port_.GetSettings(&got));
    EXPECT_EQ(got.baud, c.baud);
    EXPECT_EQ(got.byte_size, 8);
    EXPECT_EQ(got.parity, 0);
    EXPECT_EQ(got.stop_bits, 0);
    EXPECT_FALSE(got.parity_check);
    EXPECT_EQ(got.cts_flow, c.cts_flow) << c.baud;
  }
  EXPECT_FALSE(port_.SetSettings(Line(12345, false)));
}

TEST_F(PosixSerialPty, SettingsKeepWhatTheyDoNotName) {
  termios before;
  ASSERT_EQ(tcgetattr(pty_.slave(), &before), 0);
  before.c_cc[VEOF] = 0x07;
  before.c_cflag |= HUPCL;
  ASSERT_EQ(tcsetattr(pty_.slave(), TCSANOW, &before), 0);

  ASSERT_TRUE(port_.SetSettings(Line(9600, true)));
  termios after;
  ASSERT_EQ(tcgetattr(pty_.slave(), &after), 0);
  EXPECT_EQ(after.c_cc[VEOF], 0x07);
  EXPECT_TRUE(after.c_cflag & HUPCL);
  EXPECT_TRUE(after.c_cflag & CLOCAL);
  EXPECT_TRUE(after.c_cflag & CREAD);
}

TEST_F(PosixSerialPty, BinaryBytesPassUnchangedBothWays) {
  // CR, LF, XON, XOFF, ETX, DEL, NUL, ESC, 0xFF: a terminal line discipline would change these.
  const Bytes frame = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x7F, 0x00, 0x1B, 0xFF, 0x04};
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(100, 100, 1000)));
  pty_.Send(frame);
  Bytes got(frame.size());
  uint32_t received = 0;
  ASSERT_TRUE(port_.Read(got.data(), static_cast<uint32_t>(got.size()), &received));
  EXPECT_EQ(received, frame.size());
  EXPECT_EQ(got, frame);

  uint32_t written = 0;
  ASSERT_TRUE(port_.Write(frame.data(), static_cast<uint32_t>(frame.size()), &written));
  EXPECT_EQ(written, frame.size());
  EXPECT_EQ(pty_.Receive(frame.size() + 1), frame);  // nothing added, nothing echoed
}

TEST_F(PosixSerialPty, LargeWriteArrivesWhole) {
  // Far more than a pseudo-terminal buffers, so the write must wait for room and go on.
  Bytes data(256 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  Bytes got;
  std::thread reader([&] { got = pty_.Receive(data.size()); });
  uint32_t written = 0;
  EXPECT_TRUE(port_.Write(data.data(), static_cast<uint32_t>(data.size()), &written));
  reader.join();
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(got == data);
}

TEST_F(PosixSerialPty, ReadGetsAllItsBytes) {
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(100, 100, 5000)));
  pty_.Send({'O', 'K', '!', 0x06, 0x03});
  uint8_t buffer[5] = {};
  uint32_t received = 0;
  EXPECT_TRUE(port_.Read(buffer, 5, &received));
  EXPECT_EQ(received, 5u);
  EXPECT_EQ(Bytes(buffer, buffer + 5), Bytes({'O', 'K', '!', 0x06, 0x03}));
}

TEST_F(PosixSerialPty, PartialReplyEndsAfterTheIntervalWithItsBytes) {
  // The total limit (10 s) is far away: only the interval after the last byte can end this read.
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(100, 0, 10000)));
  pty_.Send({1, 2, 3});
  uint8_t buffer[10] = {};
  uint32_t received = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port_.Read(buffer, 10, &received));
  EXPECT_LT(ElapsedMs(start), 5000);
  EXPECT_EQ(received, 3u);
  EXPECT_EQ(Bytes(buffer, buffer + 3), Bytes({1, 2, 3}));
}

TEST_F(PosixSerialPty, IntervalRunsOnlyAfterABytePerGap) {
  // The first byte comes well after the interval, and the gaps between pieces are shorter than it.
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(150, 0, 5000)));
  std::thread printer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pty_.Send({'a', 'b'});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    pty_.Send({'c', 'd'});
  });
  uint8_t buffer[4] = {};
  uint32_t received = 0;
  EXPECT_TRUE(port_.Read(buffer, 4, &received));
  printer.join();
  EXPECT_EQ(received, 4u);
  EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({'a', 'b', 'c', 'd'}));
}

TEST_F(PosixSerialPty, SilentReadWaitsItsTotalThenReportsNothing) {
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(100, 50, 100)));  // 2 bytes: 2 * 50 + 100 = 200 ms
  uint8_t buffer[2];
  uint32_t received = 99;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port_.Read(buffer, 2, &received));  // a timeout is a success; the caller counts
  const int64_t elapsed = ElapsedMs(start);
  EXPECT_EQ(received, 0u);
  EXPECT_GE(elapsed, 200);
  EXPECT_LT(elapsed, 3000);
}

TEST_F(PosixSerialPty, MaximalIntervalWithoutTotalsReturnsWhatIsQueued) {
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(0xFFFFFFFFu, 0, 0)));
  pty_.Send({7, 8, 9});
  AwaitQueued(3);
  uint8_t buffer[10] = {};
  uint32_t received = 0;
  EXPECT_TRUE(port_.Read(buffer, 10, &received));
  EXPECT_EQ(received, 3u);
  EXPECT_TRUE(port_.Read(buffer, 10, &received));  // nothing queued: back at once with nothing
  EXPECT_EQ(received, 0u);
}

TEST_F(PosixSerialPty, FarEndClosingEndsReadAndFailsWrite) {
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(100, 100, 10000)));
  pty_.CloseMaster();
  uint8_t buffer[8];
  uint32_t received = 99;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port_.Read(buffer, sizeof(buffer), &received));
  EXPECT_LT(ElapsedMs(start), 5000);  // did not wait for the 10.8 s total
  EXPECT_EQ(received, 0u);
  uint32_t written = 99;
  EXPECT_FALSE(port_.Write("x", 1, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(port_.WaitForInput(100));
  port_.Close();
}

TEST_F(PosixSerialPty, StatusCountsQueuedBytesAndPurgeDiscardsThem) {
  ASSERT_TRUE(port_.SetSettings(Line(9600, true)));  // CTS flow on a line without modem lines
  pty_.Send({1, 2, 3, 4, 5, 6, 7});
  AwaitQueued(7);
  PortStatus status;
  ASSERT_TRUE(port_.QueryStatus(&status));
  EXPECT_EQ(status.in_queue, 7u);
  EXPECT_EQ(status.out_queue, 0u);
  EXPECT_FALSE(status.cts_hold);  // no modem lines: taken as CTS ready
  EXPECT_EQ(status.errors, 0u);   // no line error counters: no errors

  ASSERT_TRUE(port_.PurgeReceive());
  ASSERT_TRUE(port_.PurgeTransmit());
  ASSERT_TRUE(port_.QueryStatus(&status));
  EXPECT_EQ(status.in_queue, 0u);
  ASSERT_TRUE(port_.SetTimeouts(Timeouts(50, 0, 100)));
  uint8_t buffer[7];
  uint32_t received = 99;
  EXPECT_TRUE(port_.Read(buffer, 7, &received));
  EXPECT_EQ(received, 0u);
}

TEST_F(PosixSerialPty, WaitForInputWaitsItsLimitOrReturnsOnBytes) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port_.WaitForInput(150));
  int64_t elapsed = ElapsedMs(start);
  EXPECT_GE(elapsed, 150);
  EXPECT_LT(elapsed, 3000);

  std::thread printer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty_.Send({'z'});
  });
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port_.WaitForInput(10000));
  EXPECT_LT(ElapsedMs(start), 5000);
  printer.join();
  EXPECT_TRUE(port_.WaitForInput(0));  // the byte is still queued
}

// CTS flow control is the one setting the port may hold back until bytes move; whatever the
// order of calls, the device must have the last one asked for once a write, read or close came.
TEST(PosixSerialSettings, CtsFlowReachesTheDeviceBeforeBytesMoveAndAtClose) {
  enum Then { kWrite, kRead, kClose };
  struct Case {
    const char* name;
    std::vector<bool> cts_calls;  // SetSettings calls after open, in order
    Then then;
    bool expect_cts;
  } cases[] = {
      {"on, then write", {true}, kWrite, true},
      {"on, off, then write", {true, false}, kWrite, false},
      {"off, on, then write", {false, true}, kWrite, true},
      {"on, then read", {true}, kRead, true},
      {"on, then close", {true}, kClose, true},
      {"on, off, on, then close", {true, false, true}, kClose, true},
      {"off, then close", {false}, kClose, false},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPort port;
    ASSERT_TRUE(port.Open(pty.path())) << c.name;
    for (bool cts : c.cts_calls) ASSERT_TRUE(port.SetSettings(Line(9600, cts))) << c.name;
    uint8_t byte = 'x';
    uint32_t count = 0;
    if (c.then == kWrite) {
      ASSERT_TRUE(port.Write(&byte, 1, &count)) << c.name;
    } else if (c.then == kRead) {
      ASSERT_TRUE(port.SetTimeouts(Timeouts(0xFFFFFFFFu, 0, 0)));
      ASSERT_TRUE(port.Read(&byte, 1, &count)) << c.name;
    }
    termios device;
    if (c.then == kClose) port.Close();
    ASSERT_EQ(tcgetattr(pty.slave(), &device), 0);
    EXPECT_EQ((device.c_cflag & CRTSCTS) != 0, c.expect_cts) << c.name;
    EXPECT_FALSE(device.c_lflag & (ICANON | ECHO)) << c.name;  // raw from the first SetSettings
    LineSettings got;
    if (c.then != kClose) {
      ASSERT_TRUE(port.GetSettings(&got));
      EXPECT_EQ(got.cts_flow, c.expect_cts) << c.name;
    }
  }
}

// What the port keeps is kept for one open only: a change made to the device between two opens
// is seen by the next one.
TEST(PosixSerialSettings, NextOpenSeesChangesMadeInBetween) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PosixSerialPort port;
  ASSERT_TRUE(port.Open(pty.path()));
  ASSERT_TRUE(port.SetSettings(Line(9600, true)));
  port.Close();

  termios t;
  ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
  cfsetispeed(&t, B1200);
  cfsetospeed(&t, B1200);
  t.c_cflag &= ~CRTSCTS;
  t.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &t), 0);

  ASSERT_TRUE(port.Open(pty.path()));
  LineSettings got;
  ASSERT_TRUE(port.GetSettings(&got));
  EXPECT_EQ(got.baud, 1200u);
  EXPECT_FALSE(got.cts_flow);
  // Setting the same line again must reach the device: it is cooked and at 1200 baud now.
  ASSERT_TRUE(port.SetSettings(Line(9600, false)));
  ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
}

TEST_F(PosixSerialPty, StatusPartsAnswerWhatIsAskedAfterPurgeAndWrite) {
  pty_.Send({1, 2, 3});
  AwaitQueued(3);
  PortStatus status;
  ASSERT_TRUE(port_.QueryStatusParts(&status, kStatusInQueue));
  EXPECT_EQ(status.in_queue, 3u);
  ASSERT_TRUE(port_.PurgeReceive());
  ASSERT_TRUE(port_.PurgeTransmit());
  ASSERT_TRUE(port_.QueryStatusParts(&status, kStatusInQueue | kStatusOutQueue));
  EXPECT_EQ(status.in_queue, 0u);
  EXPECT_EQ(status.out_queue, 0u);
  uint32_t written = 0;
  ASSERT_TRUE(port_.Write("abc", 3, &written));
  EXPECT_EQ(pty_.Receive(3), Bytes({'a', 'b', 'c'}));
  ASSERT_TRUE(port_.QueryStatusParts(&status, kStatusOutQueue | kStatusCtsHold));
  EXPECT_EQ(status.out_queue, 0u);
  EXPECT_FALSE(status.cts_hold);
}

}  // namespace
}  // namespace tamrisk
