// fork() at any instant beside a thread that opens and closes the driver's descriptors as fast as
// it can: the port, a network connection, the working copy's lock and the settings file's lock.
// Once fork() has returned in the child, none of them may be among the child's descriptors: a
// child that kept one would keep the port's lock, the connection or a lock file's lock for its
// whole life. Before the opens and closes were made windows that a fork() waits for, children
// caught some of them between the open and its entry in the table of descriptors, or between the
// entry's removal and the close.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/posix_platform.h"
#include "platform/posix/posix_serial.h"
#include "platform/posix/posix_socket.h"
#include "test_support.h"

namespace tamrisk {
namespace {

constexpr int kChildren = 300;

// What a driver's descriptor is: a character device (by its device number), a file (by its
// device and inode), or any socket.
struct Target {
  bool socket = false;
  bool device = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

Target FileTarget(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  Target t;
  t.device = S_ISCHR(info.st_mode);
  t.dev = t.device ? info.st_rdev : info.st_dev;
  t.ino = info.st_ino;
  return t;
}

// In the child, right after fork(): how many of its descriptors are the target. fstat alone, as a
// child of a process with threads may call nothing that takes a lock.
int CountInChild(const Target& target) {
  int found = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) continue;
    if (target.socket) {
      found += S_ISSOCK(info.st_mode) ? 1 : 0;
    } else if (target.device) {
      found += S_ISCHR(info.st_mode) && info.st_rdev == target.dev ? 1 : 0;
    } else {
      found += info.st_dev == target.dev && info.st_ino == target.ino ? 1 : 0;
    }
  }
  return found;
}

// Runs cycle on a thread of its own, without a pause, while this thread forks kChildren children
// that each count the target among their descriptors. The number of children that found it.
int ChildrenHolding(const Target& target, const std::function<void()>& cycle) {
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread worker([&] {
    while (!stop) {
      cycle();
      ++cycles;
    }
  });
  while (cycles < 10) std::this_thread::yield();
  int holding = 0;
  for (int i = 0; i < kChildren; ++i) {
    const pid_t child = fork();
    if (child == 0) _exit(CountInChild(target) > 0 ? 1 : 0);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      holding += WEXITSTATUS(status);
    }
  }
  stop = true;
  worker.join();
  return holding;
}

class ForkAtAnyInstant : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    setenv("TAMRISK_HOME", home_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("TAMRISK_HOME"); }
  TempDir home_;
};

TEST_F(ForkAtAnyInstant, NoChildKeepsThePort) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  PosixSerialPort port;
  const int holding = ChildrenHolding(FileTarget(path), [&] {
    if (port.Open(path.c_str())) port.Close();
  });
  EXPECT_EQ(holding, 0) << "children holding the port, of " << kChildren;
  close(master);
}

// Connections to a port of 127.0.0.1 where nothing listens: refused at once, so that the thread
// spends its time making and closing sockets, as a busy open does.
TEST_F(ForkAtAnyInstant, NoChildKeepsTheConnection) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(a);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length), 0);
  close(probe);  // the port is free again, and nothing listens on it
  NetAddress address;
  std::memcpy(address.bytes, &a, sizeof(a));
  address.length = sizeof(a);
  PosixSocket connection;
  Target any_socket;
  any_socket.socket = true;
  const int holding = ChildrenHolding(any_socket, [&] {
    connection.Connect(address, 1000);
    connection.Close();
  });
  EXPECT_EQ(holding, 0) << "children holding a connection's socket, of " << kChildren;
}

TEST_F(ForkAtAnyInstant, NoChildKeepsTheWorkingCopysLock) {
  PosixFileSystem files;
  const FileHandle first = files.LockLayoutCopy();
  ASSERT_GT(first, 0);
  files.UnlockLayoutCopy(first);
  const int holding = ChildrenHolding(FileTarget(home_.path() + "/quorst.ini.lock"), [&] {
    const FileHandle lock = files.LockLayoutCopy();
    if (lock > 0) files.UnlockLayoutCopy(lock);
  });
  EXPECT_EQ(holding, 0) << "children holding quorst.ini.lock, of " << kChildren;
}

TEST_F(ForkAtAnyInstant, NoChildKeepsTheSettingsLock) {
  SettingsStore* store = PosixSettingsStore();
  SettingsKey software = 0, key = 0;
  ASSERT_EQ(store->OpenSoftware(&software), 0);
  ASSERT_EQ(store->CreateKey(software, "Corvantis", &key, nullptr), 0);
  ASSERT_EQ(store->SetValue(key, "Gerar Log", "0"), 0);
  const int holding = ChildrenHolding(FileTarget(home_.path() + "/settings.ini.lock"),
                                      [&] { store->SetValue(key, "Gerar Log", "1"); });
  EXPECT_EQ(holding, 0) << "children holding settings.ini.lock, of " << kChildren;
  store->CloseKey(key);
  store->CloseKey(software);
}

}  // namespace
}  // namespace tamrisk
