// Faults at the far end of the line and in the state directory, end to end: a printer that answers
// garbage, more bytes than asked, too late, or vanishes halfway through a reply; a device that is
// no terminal; a state directory that is read-only, full or not a directory while tracing. Each
// gives a clear result and the next command is not confused by what the fault left behind.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../posix/test_support.h"
#include "commands/layouts.h"
#include "core/driver_state.h"
#include "core/serial.h"
#include "e2e_fixture.h"
#include "platform/platform.h"
#include "pty_port.h"
#include "tamrisk.h"
#include "../text_mode.h"

namespace tamrisk::e2e {
namespace {

// A printer that follows a script: for the n-th frame it receives, the n-th step says what to do.
// Frames past the script are answered '!'.
struct Step {
  std::string reply = "!";
  int delay_ms = 0;         // pause before the reply (a late printer)
  bool vanish = false;      // after the reply, close the line for good
  int vanish_after_ms = 0;  // pause between the reply and the close (time to read the reply)
};

class ScriptedPrinter {
 public:
  explicit ScriptedPrinter(std::vector<Step> steps) : steps_(std::move(steps)) {}
  ~ScriptedPrinter() { Stop(); }

  bool Start() {
    std::string error;
    if (!port_.Open(&error)) return false;
    path_ = port_.slave_path();
    worker_ = std::thread([this] { Run(); });
    return true;
  }
  void Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    port_.Close();
  }
  const std::string& device() const { return path_; }
  // Waits until `count` steps have been carried out, the reply written; false after 10 s.
  bool WaitForSteps(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_changed_.wait_for(lock, std::chrono::seconds(10), [&] { return done_ >= count; });
  }

 private:
  // One frame: the header, then as many bytes as the layout of its code gives.
  bool ReadFrame() {
    std::string frame;
    while (!stop_) {
      int b = port_.ReadByte(50);
      if (b == ecfsim::PtyPort::kLineGone) return false;
      if (b == ecfsim::PtyPort::kTimeout) continue;
      frame += static_cast<char>(b);
      if (frame.size() == 4) {
        int lengths[2] = {4, 4};
        int n = ExpectedFrameLengths(frame.substr(2, 2).c_str(), lengths);
        size_t want = n > 0 ? static_cast<size_t>(lengths[0]) : 4;
        while (!stop_ && frame.size() < want) {
          int c = port_.ReadByte(50);
          if (c == ecfsim::PtyPort::kLineGone) return false;
          if (c >= 0) frame += static_cast<char>(c);
        }
        return true;
      }
    }
    return false;
  }

  void Run() {
    for (size_t n = 0; !stop_; ++n) {
      if (!ReadFrame()) return;
      Step step = n < steps_.size() ? steps_[n] : Step{};
      for (int waited = 0; waited < step.delay_ms && !stop_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      port_.Write(step.reply, stop_);
      for (int waited = 0; step.vanish && waited < step.vanish_after_ms && !stop_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (step.vanish) port_.Close();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
      }
      done_changed_.notify_all();
      if (step.vanish) return;
    }
  }

  std::vector<Step> steps_;
  ecfsim::PtyPort port_;
  std::string path_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable done_changed_;
  size_t done_ = 0;
};

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    Platform p = SystemPlatform();
    p.fiscal_library = "libtamrisk-test-no-such-library.so";
    InstallPlatform(p);
    ResetDriverStateForTesting();
  }
  void TearDown() override {
    ecf_FinalizaDLL();
    InstallPlatform(SystemPlatform());
  }
  TempDir home_{"tamrisk-faults-"};
  EnvVar state_{"TAMRISK_HOME", home_.path().c_str()};
};

bool IsChannelFailure(int result) {
  return (result >= ECF_PORT_OPEN_FAILED && result <= 19) || result == ECF_CHANNEL_FAILURE;
}

TEST_F(Faults, GarbageStatusBytesArePassedThroughAndRegisterDataCopiedAsItCame) {
  const std::string data("\x00\xff\n\r\x1b"
                         "f00"
                         "\x80garbage\x00\x01\x02"
                         "0123456789ABC",
                         30);
  const char statuses[] = {'\x00', '\x0a', '\x1b', '\x7f', '\x80', '\xff'};
  std::vector<Step> steps;
  for (char s : statuses) steps.push_back(Step{std::string(1, s)});
  steps.push_back(Step{data});
  ScriptedPrinter printer(steps);
  ASSERT_TRUE(printer.Start());
  ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK);
  for (char s : statuses) EXPECT_EQ(ecf_EstadoImpressora(), static_cast<uint8_t>(s));
  char out[31];
  EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_OK);
  EXPECT_EQ(std::string(out, 30), data);
  EXPECT_EQ(out[30], '\0');
}

// The bytes behind the status stay in the line's queue; the next exchange must not take them for
// its answer.
TEST_F(Faults, ExtraBytesAfterAnAnswerAreNotTakenForTheNextOne) {
  ScriptedPrinter printer({Step{"!" + std::string(200, 'J')}, Step{"%"},
                           Step{"!" + std::string(3, 'J')}, Step{std::string(30, 'R') + "tail"},
                           Step{"&"}});
  ASSERT_TRUE(printer.Start());
  ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), '!');
  EXPECT_EQ(ecf_EstadoImpressora(), '%');
  EXPECT_EQ(ecf_AbreGaveta(), '!');
  char out[31];
  EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_OK);
  EXPECT_EQ(std::string(out), std::string(30, 'R'));
  EXPECT_EQ(ecf_EstadoImpressora(), '&');
}

// An answer that comes after the driver gave up is 10 for that command and is not taken for the
// answer of the next one.
TEST_F(Faults, AnswerAfterTheTimeoutIsNotTakenForTheNextCommand) {
  ScriptedPrinter printer({Step{"X", 1600}, Step{"%"}});
  ASSERT_TRUE(printer.Start());
  ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE);
  ASSERT_TRUE(printer.WaitForSteps(1));
  // The pseudo-terminal hands written bytes to the reading side a moment later; give the late 'X'
  // that moment, so that it waits in the queue when the next exchange starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ecf_EstadoImpressora(), '%');
}

// The far end closes after part of a reply: the read ends with a channel failure instead of
// waiting, and the next command finds no port to open.
TEST_F(Faults, PrinterVanishingHalfwayThroughAReply) {
  ScriptedPrinter printer({Step{"!"}, Step{std::string(12, 'R'), 0, true}});
  ASSERT_TRUE(printer.Start());
  ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK);
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_EstadoImpressora(), '!');
  char out[31];
  int result = ecf_LeRegistrador("001", out);
  EXPECT_TRUE(IsChannelFailure(result)) << result;
  EXPECT_EQ(out[30], '\0');
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
}

TEST_F(Faults, DeviceThatIsNoTerminalGives4) {
  // A short name: a device name holds at most 29 characters.
  char regular[] = "/tmp/tk-XXXXXX";
  int fd = mkstemp(regular);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const std::string& device : {std::string("/dev/null"), std::string(regular)}) {
    EXPECT_EQ(ecf_InicializaDLL(device.c_str()), ECF_PORT_CONFIG_FAILED) << device;
    EXPECT_FALSE(State().initialised);
  }
  unlink(regular);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The driver holds the port locked while it has it open: a lock of our own shows it let go.
bool PortReleased(const std::string& device) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// The far end closes while a reading streams, with no byte 3 sent: the capture ends at its idle
// limit with what arrived, the port is let go, and a new printer on a new line works.
TEST_F(Faults, PrinterVanishingInTheMiddleOfACapture) {
  const std::string data = "REDUCAO Z\nCOO 000123\n" + std::string(3000, 'r') + "\nparte";
  ScriptedPrinter printer({Step{"!" + data, 0, true, 500}});
  ASSERT_TRUE(printer.Start());
  ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK);
  const std::string path = home_.path() + "/reading.txt";
  ecf_ProximoTimeout("2");  // the reading's idle limit
  EXPECT_EQ(ecf_LeECF("4", "", "", "", path.c_str()), ECF_OK);
  EXPECT_TRUE(ReadFile(path) == Stored("!" + data)) << ReadFile(path).size();
  EXPECT_FALSE(DriverSerial().is_open());
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_PORT_OPEN_FAILED);  // the line is gone
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);

  ecfsim::SimPrinter sim;
  ASSERT_TRUE(sim.Start());
  ASSERT_EQ(ecf_InicializaDLL(sim.device_path().c_str()), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), '!');
}

// A small file system of our own for the state directory. Mounting needs privileges; where the
// machine refuses, the test that needs it is skipped with the reason.
class SmallMount {
 public:
  explicit SmallMount(const std::string& dir, const char* options = "size=64k,mode=0700")
      : dir_(dir) {
    mkdir(dir.c_str(), 0700);
    if (mount("tamrisk-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallMount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  bool MakeReadOnly() {
    return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
  }
  // Fills the file system to the last byte.
  void Fill() {
    int fd = open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

// Tracing into a state directory that cannot take the trace: every command gives the result it
// gives with a writable one, and nothing crashes or waits.
TEST_F(Faults, UnwritableStateDirectoryLeavesResultsUnchanged) {
  ecfsim::SimPrinter sim;
  ASSERT_TRUE(sim.Start());
  const std::string device = sim.device_path();
  struct Case {
    const char* what;
    std::function<bool(const std::string& dir, SmallMount* m)> prepare;  // false: skip the case
  };
  const Case cases[] = {
      {"read-only", [](const std::string&, SmallMount* m) { return m->MakeReadOnly(); }},
      {"full",
       [](const std::string&, SmallMount* m) {
         m->Fill();
         return true;
       }},
  };
  auto run = [&](const char* what) {
    sim.SetStatus("05", '+');
    EXPECT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK) << what;
    ecf_LogSerial("1");  // the stored switch cannot be read from there: switched on by hand
    EXPECT_EQ(ecf_EstadoImpressora(), '!') << what;
    EXPECT_EQ(ecf_VendaItem("1", "x", "1", "1", "T1", "UN", "A"), '+') << what;
    sim.SetSilent("01", 1);
    ecf_ProximoTimeout("1");
    EXPECT_EQ(ecf_AbreGaveta(), ECF_REPLY_INCOMPLETE) << what;
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK) << what;
  };
  {
    // Not a directory at all: a regular file where the state directory should be.
    const std::string file = home_.path() + "/state-is-a-file";
    ASSERT_TRUE(std::ofstream(file).good());
    EnvVar state("TAMRISK_HOME", file.c_str());
    run("state is a file");
  }
  int skipped = 0;
  std::string why;
  for (const Case& c : cases) {
    const std::string dir = home_.path() + "/" + c.what;
    SmallMount m(dir);
    if (!m.mounted() || !c.prepare(dir, &m)) {
      ++skipped;
      why = m.mounted() ? "remount refused" : m.why();
      continue;
    }
    EnvVar state("TAMRISK_HOME", dir.c_str());
    run(c.what);
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " case(s) need a small tmpfs mount: " << why;
}

// A capture file on a full file system: the capture gives 20, not 33, whether the disk is full
// from the start or fills while the reading streams; what the file holds is the stream's start,
// and the port is let go.
TEST_F(Faults, CaptureFileOnAFullDisk) {
  struct Case {
    const char* what;
    bool fill_first;
    size_t stream_bytes;  // more than the 64 KiB file system holds when it is not filled first
  };
  const Case cases[] = {{"full before the capture", true, 2000},
                        {"fills during the capture", false, 100 * 1024}};
  for (const Case& c : cases) {
    const std::string dir = home_.path() + "/disk-" + std::to_string(&c - cases);
    SmallMount disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "needs a small tmpfs mount: " << disk.why();
    if (c.fill_first) disk.Fill();
    std::string data;
    while (data.size() < c.stream_bytes) data += "linha da leitura\n";
    ScriptedPrinter printer({Step{"!" + data}});
    ASSERT_TRUE(printer.Start());
    ASSERT_EQ(ecf_InicializaDLL(printer.device().c_str()), ECF_OK) << c.what;
    const std::string path = dir + "/reading.txt";
    ecf_ProximoTimeout("1");
    EXPECT_EQ(ecf_LeECF("4", "", "", "", path.c_str()), ECF_FILE_ERROR) << c.what;
    const std::string file = ReadFile(path);
    EXPECT_LT(file.size(), Stored("!" + data).size()) << c.what;
    EXPECT_TRUE(Stored("!" + data).compare(0, file.size(), file) == 0) << c.what;
    EXPECT_FALSE(DriverSerial().is_open()) << c.what;
    EXPECT_TRUE(PortReleased(printer.device())) << c.what;
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK) << c.what;
    printer.Stop();
  }
}

}  // namespace
}  // namespace tamrisk::e2e
