// Files of the state directory that are no regular file: a FIFO, a directory or a device node
// where the working copy, the settings file or the day's trace belongs. Each call must come back
// at once, fail as for a file that cannot be opened, and leave the thing in the file's place as it
// was. Each case runs in a child process, so that a call that blocks fails the case instead of
// hanging the test program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/driver_state.h"
#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

const char* const kLayout =
    "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\n"
    "Data=45,52,60\neSpacamento=12\n";

enum class Kind { kFifo, kDirectory, kDevice };

const char* NameOf(Kind kind) {
  return kind == Kind::kFifo ? "FIFO" : kind == Kind::kDirectory ? "directory" : "device node";
}

void PrintTo(Kind kind, std::ostream* out) { *out << NameOf(kind); }

// Puts a node of the kind at path; false when this system does not let the test make it (a
// device node needs the right to make one).
bool MakeNode(const std::string& path, Kind kind) {
  switch (kind) {
    case Kind::kFifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::kDirectory: return mkdir(path.c_str(), 0700) == 0;
    case Kind::kDevice:
      return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // the null device
  }
  return false;
}

bool StillThere(const std::string& path, Kind kind) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  switch (kind) {
    case Kind::kFifo: return S_ISFIFO(info.st_mode);
    case Kind::kDirectory: return S_ISDIR(info.st_mode);
    case Kind::kDevice: return S_ISCHR(info.st_mode);
  }
  return false;
}

// Runs body in a child process; the child's exit code, or -1 when it had not ended after
// seconds (it is killed then).
int RunInChild(const std::function<int()>& body, int seconds) {
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) _exit(body());
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

std::string TodaysTraceName() {
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::string(kDays[local.tm_wday]) + ".log";
}

class StateFiles : public DriverOnPty, public ::testing::WithParamInterface<Kind> {
 protected:
  // Makes the node of this case at the state file's place; false (the case skipped) when the
  // system does not allow it.
  bool Plant(const std::string& name) {
    node = home + "/" + name;
    return MakeNode(node, GetParam());
  }
  std::string node;
};

// Exit codes of the children: 0 when every expectation held, else the number of the first that
// failed.
TEST_P(StateFiles, WorkingCopyGives20AndNothingIsSent) {
  if (!Plant("quorst.ini")) GTEST_SKIP() << "cannot make a " << NameOf(GetParam());
  const std::string layout = home + "/cheques.ini";
  std::ofstream(layout, std::ios::binary) << kLayout;
  const int code = RunInChild(
      [&] {
        if (ecf_InicializaDLL(device.c_str()) != ECF_OK) return 1;
        if (ecf_ImprimeCheque("1,00", "UM REAL", "FULANO", "", "SP", "14/12/2026", "", "BANK1",
                              layout.c_str()) != ECF_FILE_ERROR) {
          return 2;
        }
        return ecf_EstadoImpressora() == ECF_OK ? 0 : 3;
      },
      10);
  EXPECT_EQ(code, 0) << NameOf(GetParam()) << (code == -1 ? ": the call never came back" : "");
  ASSERT_TRUE(printer.WaitForFrames(1, 2000));
  EXPECT_EQ(printer.Frames(), std::vector<std::string>{Hdr("00")});  // only the status request
  EXPECT_TRUE(StillThere(node, GetParam()));
}

// The switch cannot be read: it keeps its default (off), and storing it at the close changes
// nothing in the file's place.
TEST_P(StateFiles, SettingsFileGivesTheDefaultAndIsNotReplaced) {
  if (!Plant("settings.ini")) GTEST_SKIP() << "cannot make a " << NameOf(GetParam());
  const int code = RunInChild(
      [&] {
        ecf_LogSerial("1");
        if (ecf_InicializaDLL(device.c_str()) != ECF_OK) return 1;
        if (State().trace_on) return 2;
        ecf_LogSerial("1");
        return ecf_FinalizaDLL() == ECF_OK ? 0 : 3;
      },
      10);
  EXPECT_EQ(code, 0) << NameOf(GetParam()) << (code == -1 ? ": the call never came back" : "");
  EXPECT_TRUE(StillThere(node, GetParam()));
}

// With tracing on, the day's trace gets no entry. The test keeps the FIFO open for reading, so
// that a writer would not even have to wait: whatever the driver wrote would be in it.
TEST_P(StateFiles, TraceFileGetsNoEntry) {
  if (!Plant(TodaysTraceName())) GTEST_SKIP() << "cannot make a " << NameOf(GetParam());
  StoreTraceSwitch("1");
  int reader = -1;
  if (GetParam() == Kind::kFifo) {
    reader = open(node.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
  }
  const int code = RunInChild(
      [&] {
        if (ecf_InicializaDLL(device.c_str()) != ECF_OK) return 1;
        if (!State().trace_on) return 2;
        if (ecf_EstadoImpressora() != ECF_OK) return 3;
        return ecf_FinalizaDLL() == ECF_OK ? 0 : 4;
      },
      10);
  EXPECT_EQ(code, 0) << NameOf(GetParam()) << (code == -1 ? ": the call never came back" : "");
  EXPECT_TRUE(StillThere(node, GetParam()));
  if (reader >= 0) {
    char buffer[64];
    EXPECT_LE(read(reader, buffer, sizeof(buffer)), 0) << "the trace went into the FIFO";
    close(reader);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StateFiles,
                         ::testing::Values(Kind::kFifo, Kind::kDirectory, Kind::kDevice),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::kFifo        ? std::string("Fifo")
                                  : info.param == Kind::kDirectory ? std::string("Directory")
                                                                   : std::string("Device");
                         });

// A layout path that names no regular file fails with 20 before the working copy is touched: the
// copy that an earlier check left (after a bad layout) stays as it was.
TEST_F(DriverOnPty, LayoutPathOfADirectoryOrFifoKeepsTheEarlierCopy) {
  const std::string copy = home + "/quorst.ini";
  const std::string earlier = "[BANK1]\nValor=ERR\n";
  for (Kind kind : {Kind::kDirectory, Kind::kFifo}) {
    SCOPED_TRACE(NameOf(kind));
    std::ofstream(copy, std::ios::binary) << earlier;
    const std::string path = home + "/layout-" + NameOf(kind)[0];
    ASSERT_TRUE(MakeNode(path, kind));
    const int code = RunInChild(
        [&] {
          return ecf_ImprimeCheque("1,00", "UM REAL", "FULANO", "", "SP", "14/12/2026", "", "BANK1",
                                   path.c_str());
        },
        10);
    EXPECT_EQ(code, ECF_FILE_ERROR) << (code == -1 ? "the call never came back" : "");
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
  }
}

}  // namespace
}  // namespace tamrisk::e2e
