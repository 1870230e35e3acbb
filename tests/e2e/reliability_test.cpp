// Faults a point-of-sale program meets in the field, end to end against the simulated printer:
// a fiscal connection library that gives up on polls early, a reading whose first byte comes after
// the first exchange gave up, fork() while a call is under way, a working copy's lock held by a hung
// program, one thread's one-shot timeout among several threads, and a timer signal during an
// exchange through the library.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "platform/platform.h"
#include "replies.h"
#include "tamrisk.h"
#include "../text_mode.h"

namespace tamrisk::e2e {
namespace {

class Reliability : public DriverOnPty {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    path = home + "/capture.txt";
  }
  std::string Content(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& p) const { return access(p.c_str(), F_OK) == 0; }
  void Open(bool library) {
    UseFiscalLibrary(library);
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::string path;
};

// ----- A library that comes back early from empty polls -----

// The stand-in library gives up on every poll after 5 ms. The pieces of the answer come half a
// second apart: each is taken, the capture ends at its one-second idle limit (not after a read
// time-out of 20 s), nothing is left for the next command, and a line that has gone quiet costs a
// few polls, not hundreds.
TEST_F(Reliability, LibraryGivingUpOnPollsEarlyKeepsEveryPieceAndTheIdleLimit) {
  setenv("NORRIVEL_POLL_WAIT_MS", "5", 1);
  Open(true);
  ecf_LogSerial("1");
  printer.SetChunks(4, 500);
  printer.SetReadingText("AAAABBBBCCCC");
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK);
  EXPECT_EQ(Content(path), "!AAAABBBBCCCC\x03");
  printer.SetFreeText("0123456789");
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_OK);
  EXPECT_EQ(Content(path), "0123456789");
  printer.SetChunks(0, 0);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  // The raw command's quiet second after its last piece: a handful of polls.
  const std::string trace = Trace();
  const size_t last = trace.rfind("\x1b"
                                  "f600002X;");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LE(Count(trace.substr(last), "Nada recebido em 1 segundo"), 30u);
  unsetenv("NORRIVEL_POLL_WAIT_MS");
}

// ----- A reading whose first byte comes late -----

// The one-shot timeout of one second ends the first exchange before the printer, 1.5 s after the
// frame, starts a reading of 4,000 bytes at 9600 baud: the capture still runs to its idle limit,
// takes the whole reading into the file and gives 33, and the next commands get their own status.
// A printer that says nothing at all to a raw command: 10 and no file.
TEST_F(Reliability, ReadingWhoseFirstByteComesLateIsCapturedWhole) {
  const std::string text = ecfsim::GeneratedReading(4000);
  for (bool library : {false, true}) {
    const char* link = library ? "library" : "serial";
    Open(library);
    printer.SetDelay(1500);
    printer.SetPacing(true);
    printer.SetReadingText(text);
    ecf_ProximoTimeout("1");
    EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK) << link;
    EXPECT_TRUE(Content(path) == Stored("!" + text + "\x03")) << link;
    printer.SetDelay(0);
    printer.SetPacing(false);
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << link;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << link;

    const std::string silent = home + "/silent.txt";
    printer.SetSilent("60", 1);
    ecf_ProximoTimeout("1");
    EXPECT_EQ(ecf_Velmora("X;", silent.c_str()), ECF_REPLY_INCOMPLETE) << link;
    EXPECT_FALSE(Exists(silent)) << link;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << link;
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  }
}

// Waits up to limit_ms for the child; kills it when it has not ended. Its exit status, or -1.
int ReapChild(pid_t child, int limit_ms) {
  int status = 0;
  for (int waited = 0; waited < limit_ms; waited += 20) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// ----- A caller stopped in the middle of an answer -----

// Reads two ints from fd within limit_ms; false when they did not come.
bool ReadResults(int fd, int* a, int* b, int limit_ms) {
  int both[2] = {-1, -1};
  size_t got = 0;
  for (int waited = 0; got < sizeof(both) && waited < limit_ms; waited += 20) {
    const ssize_t n = read(fd, reinterpret_cast<char*>(both) + got, sizeof(both) - got);
    if (n > 0) got += static_cast<size_t>(n);
    if (n == 0) break;
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *a = both[0];
  *b = both[1];
  return got == sizeof(both);
}

// A child process makes the capture; the test stops it (SIGSTOP) for two seconds in the middle of
// an answer of 3,000 bytes that comes in 300-byte pieces 0.4 s apart, so that it runs again with
// its clock past the one-second idle limit and the pieces of those two seconds in its queue. It
// takes the whole answer (33), and its next status is the printer's.
TEST_F(Reliability, CallerStoppedInTheMiddleOfAnAnswerTakesItWhole) {
  const std::string text = ecfsim::GeneratedReading(3000);
  Open(false);
  for (const char* which : {"Velmora", "LeECF"}) {
    const bool reading = which == std::string("LeECF");
    printer.SetChunks(300, 400);
    if (reading) {
      printer.SetReadingText(text);
    } else {
      printer.SetFreeText(text);
    }
    unlink(path.c_str());
    int results[2];
    ASSERT_EQ(pipe2(results, O_CLOEXEC | O_NONBLOCK), 0);
    const size_t frames = printer.FrameCount();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (reading) ecf_ProximoTimeout("1");
      const int both[2] = {
          reading ? ecf_LeECF("4", "1", "2", "0", path.c_str()) : ecf_Velmora("X;", path.c_str()),
          ecf_EstadoImpressora()};
      (void)!write(results[1], both, sizeof(both));
      _exit(0);
    }
    close(results[1]);
    ASSERT_TRUE(printer.WaitForFrames(frames + 1, 10000)) << which;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    kill(child, SIGCONT);
    int result = -1, next = -1;
    EXPECT_TRUE(ReadResults(results[0], &result, &next, 20000)) << which;
    close(results[0]);
    EXPECT_EQ(ReapChild(child, 5000), 0) << which;
    const std::string want = reading ? "!" + text + "\x03" : text;
    EXPECT_EQ(result, ECF_OK) << which;
    EXPECT_EQ(Content(path).size(), Stored(want).size()) << which;
    EXPECT_TRUE(Content(path) == Stored(want)) << which;
    EXPECT_EQ(next, ECF_OK) << which;
    printer.SetChunks(0, 0);
  }
}

// ----- fork() while a call is under way -----

// A reading that streams for some four seconds on another thread; the test forks while it runs.
class ForkDuringReading {
 public:
  explicit ForkDuringReading(ecfsim::SimPrinter& printer, const std::string& path)
      : printer_(printer) {
    printer_.SetChunks(50, 200);
    printer_.SetReadingText(std::string(1000, 'L'));
    const size_t frames = printer_.FrameCount();
    reader_ = std::thread([this, path] { result_ = ecf_LeECF("4", "1", "2", "0", path.c_str()); });
    printer_.WaitForFrames(frames + 1, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  int Finish() {
    reader_.join();
    printer_.SetChunks(0, 0);
    return result_;
  }

 private:
  ecfsim::SimPrinter& printer_;
  std::thread reader_;
  int result_ = -1;
};

// A child forked during a reading that only sleeps does not keep the port (its descriptor and
// lock) from the parent: the parent's next calls work while the child lives.
TEST_F(Reliability, ChildForkedDuringAReadingDoesNotHoldThePort) {
  Open(false);
  ForkDuringReading reading(printer, path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sleep(60);
    _exit(0);
  }
  EXPECT_EQ(reading.Finish(), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_OK);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A child that calls the driver while another thread of its parent held the exports' lock gets
// its turn (the thread that held the lock does not exist in the child), and its close works.
TEST_F(Reliability, ChildForkedDuringACallCanCallTheDriver) {
  Open(false);
  ForkDuringReading reading(printer, path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ecf_FinalizaDLL());
  EXPECT_EQ(ReapChild(child, 20000), ECF_OK);
  EXPECT_EQ(reading.Finish(), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

// What a child counts as the driver's: the port (a character device), the lock files (by device
// and inode) and a connection to the printer's TCP port.
struct DriverDescriptors {
  dev_t port = 0;
  struct File {
    dev_t dev;
    ino_t ino;
  } locks[2] = {};
  int tcp_port = 0;
  // Descriptors that match but are not the driver's (the simulated printer keeps the slave of
  // its pseudo-terminal open): a list ended by -1.
  int others[16] = {-1};
};

DriverDescriptors::File FileOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return {info.st_dev, info.st_ino};
}

// Whether fd is one of the driver's kind. System calls alone, as a child of a process with
// threads may call nothing that takes a lock.
bool LooksLikeTheDrivers(const DriverDescriptors& d, int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if (S_ISCHR(info.st_mode) && d.port != 0 && info.st_rdev == d.port) return true;
  for (const DriverDescriptors::File& lock : d.locks) {
    if (lock.ino != 0 && info.st_dev == lock.dev && info.st_ino == lock.ino) return true;
  }
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  return S_ISSOCK(info.st_mode) && d.tcp_port != 0 &&
         getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
         peer.sin_family == AF_INET && ntohs(peer.sin_port) == d.tcp_port;
}

// In the child, right after fork(): how many of its descriptors are the driver's.
int CountDriverDescriptors(const DriverDescriptors& d) {
  int found = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    bool other = false;
    for (int i = 0; i < 16 && d.others[i] >= 0; ++i) other = other || d.others[i] == fd;
    if (!other && LooksLikeTheDrivers(d, fd)) ++found;
  }
  return found;
}

// fork() every 2 ms, beside a thread that loops opens, status commands, checks and closes, on the
// serial link and on a held connection to the simulated printer listening on 127.0.0.1 (one
// terminal at a time, as ser2net). Each child looks for the driver's descriptors among its own and
// lives 20 ms. No child finds one, and every call of the thread gives 33: a child that kept the
// port, the connection or a lock would have kept it from the parent for its life.
TEST_F(Reliability, ForkAtAnyInstantLeavesTheChildNoDescriptorOfTheDriver) {
  const std::string layout = home + "/cheques.ini";
  std::ofstream(layout, std::ios::binary)
      << "[ITAU]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\n"
         "Mensagem=1,40\nData=45,52,60\neSpacamento=12\n";
  for (bool network : {false, true}) {
    const char* link = network ? "network" : "serial";
    std::string name = device;
    DriverDescriptors targets;
    if (network) {
      printer.Stop();
      ecfsim::ListenOptions options;
      options.port = 0;
      printer.Listen(options);
      std::string error;
      ASSERT_TRUE(printer.Start(&error)) << error;
      const std::string entry = printer.device_path();
      targets.tcp_port = PortOf(entry);
      std::ofstream(home + "/settings.ini", std::ios::binary)
          << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
          << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM5=" << entry
          << "?hold\n";
      name = "COM5";
    } else {
      struct stat info {};
      ASSERT_EQ(stat(device.c_str(), &info), 0);
      targets.port = info.st_rdev;
    }
    auto cycle = [&] {
      return std::vector<int>{
          ecf_InicializaDLL(name.c_str()), ecf_EstadoImpressora(), ecf_EstadoImpressora(),
          ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO", "", "SP",
                            "14/12/2026", "OBS", "ITAU", layout.c_str()),
          ecf_FinalizaDLL()};
    };
    for (int r : cycle()) ASSERT_EQ(r, ECF_OK) << link;  // makes both lock files
    targets.locks[0] = FileOf(home + "/quorst.ini.lock");
    targets.locks[1] = FileOf(home + "/settings.ini.lock");
    // With the driver closed, whatever matches is someone else's.
    for (int fd = 3, n = 0; fd < 1024 && n < 15; ++fd) {
      if (!LooksLikeTheDrivers(targets, fd)) continue;
      targets.others[n++] = fd;
      targets.others[n] = -1;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0}, failures{0};
    std::thread worker([&] {
      while (!stop) {
        for (int r : cycle()) {
          ++calls;
          if (r != ECF_OK) ++failures;
        }
      }
    });
    int children = 0, holding = 0;
    std::vector<pid_t> alive;
    auto reap = [&](int flags) {
      for (auto it = alive.begin(); it != alive.end();) {
        int status = 0;
        if (waitpid(*it, &status, flags) == *it) {
          holding += WIFEXITED(status) && WEXITSTATUS(status) != 0 ? 1 : 0;
          it = alive.erase(it);
        } else {
          ++it;
        }
      }
    };
    for (; children < 300; ++children) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const int found = CountDriverDescriptors(targets);
        const timespec life{0, 20 * 1000 * 1000};
        nanosleep(&life, nullptr);
        _exit(found > 0 ? 1 : 0);
      }
      alive.push_back(child);
      reap(WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    worker.join();
    reap(0);
    EXPECT_EQ(holding, 0) << link << ": children that held a descriptor of the driver, of "
                          << children;
    EXPECT_EQ(failures, 0) << link << ": calls that failed, of " << calls;
    EXPECT_GT(calls, 20) << link;
  }
}

// ----- The working copy's lock held by a hung program -----

// Another open of quorst.ini.lock holds its lock for good: a check waits about two seconds, then
// prints without the lock and says so in the trace.
TEST_F(Reliability, CheckGoesOnWhenTheWorkingCopyLockStaysHeld) {
  const std::string layout = home + "/cheques.ini";
  std::ofstream(layout, std::ios::binary)
      << "[ITAU]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\n"
         "Mensagem=1,40\nData=45,52,60\neSpacamento=12\n";
  const int held = open((home + "/quorst.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Open(false);
  EXPECT_EQ(ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "", "SP",
                              "14/12/2026", "OBS", "ITAU", layout.c_str()),
            ECF_OK);
  EXPECT_EQ(printer.FrameCount(), 1u);
  EXPECT_NE(Trace().find("Trava da copia de trabalho (quorst.ini.lock) ocupada por 2 s"),
            std::string::npos);
  EXPECT_FALSE(Exists(home + "/quorst.ini"));
  close(held);
}

// A check of another process holds the lock and is in the middle of reading its copy of another
// layout when it stalls: a check that goes on without the lock prints from a copy of its own, and
// the holder's copy stays as it was, for the holder to read on.
TEST_F(Reliability, CheckWithoutTheLockLeavesTheHoldersCopyAlone) {
  const std::string layout = home + "/cheques.ini";
  std::ofstream(layout, std::ios::binary)
      << "[ITAU]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\n"
         "Mensagem=1,40\nData=45,52,60\neSpacamento=12\n";
  const std::string holders = "[BRADESCO]\nValor=1,2,3,4\nExtenso=1,2,3,4,5,6\n";
  std::ofstream(home + "/quorst.ini", std::ios::binary) << holders;
  const int held = open((home + "/quorst.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Open(false);
  EXPECT_EQ(ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "", "SP",
                              "14/12/2026", "OBS", "ITAU", layout.c_str()),
            ECF_OK);
  EXPECT_EQ(printer.FrameCount(), 1u);
  EXPECT_EQ(Content(home + "/quorst.ini"), holders);
  // Nothing of the check's own copy is left.
  EXPECT_EQ(system(("test -z \"$(ls '" + home + "' | grep '^quorst\\..*\\.ini$')\"").c_str()), 0);
  close(held);
}

// ----- The settings file's lock held by a hung program -----

// Another program holds settings.ini.lock and hangs. The open reads the stored switch without the
// lock (the file is replaced whole, so a read sees one whole file) and traces as it says; the close
// waits about two seconds for the lock, stores nothing and says so in the trace. The holder lets go
// after 8 s at the latest, so that a driver that waits without limit ends too.
TEST_F(Reliability, OpenAndCloseGoOnWhenTheSettingsLockStaysHeld) {
  StoreTraceSwitch("1");
  const std::string stored = Settings();
  const int held = open((home + "/settings.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::atomic<bool> finished{false};
  std::thread holder([&] {
    for (int waited = 0; waited < 8000 && !finished; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(held);
  });
  ecf_LogSerial("0");
  const int opened = ecf_InicializaDLL(device.c_str());
  int other = -1;
  std::thread b([&other] { other = ecf_EstadoImpressora(); });
  b.join();
  const int closed = ecf_FinalizaDLL();
  finished = true;
  holder.join();
  EXPECT_EQ(opened, ECF_OK);
  EXPECT_EQ(other, ECF_OK);
  EXPECT_EQ(closed, ECF_OK);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("Leitura Entrada Registry: [Gerar Log=1]"), std::string::npos) << trace;
  EXPECT_NE(trace.find("TX ["), std::string::npos) << trace;  // the switch as stored: on
  EXPECT_NE(trace.find("Erro de Acesso ao Registry [33]: RegSetValueEx [Gerar Log=1]\r\n"
                       "The process cannot access the file because another process has locked"),
            std::string::npos)
      << trace;
  EXPECT_EQ(Settings(), stored);
}

// ----- A settings file planted as a link -----

// In a state directory that others may write to, another user planted settings.ini as a link to a
// file of the user's: the driver neither reads nor rewrites it. The open takes the switch's
// default (off), and both the open and the close say why in the trace; the file the link leads to
// keeps its inode, mode and contents. Only root can make a link of another user here.
TEST_F(Reliability, SettingsFilePlantedAsALinkIsNeitherReadNorRewritten) {
  if (geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
  ASSERT_EQ(chmod(home.c_str(), 01777), 0);
  const std::string other = home + "/other.conf";
  const std::string text =
      "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      "Gerar Log=1\n";
  std::ofstream(other, std::ios::binary) << text;
  ASSERT_EQ(chmod(other.c_str(), 0644), 0);
  ASSERT_EQ(symlink(other.c_str(), (home + "/settings.ini").c_str()), 0);
  ASSERT_EQ(lchown((home + "/settings.ini").c_str(), 4242, 4242), 0);
  struct stat before {};
  ASSERT_EQ(stat(other.c_str(), &before), 0);
  ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  struct stat after {};
  ASSERT_EQ(stat(other.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(Content(other), text);
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("TX ["), std::string::npos) << trace;  // the default: off
  EXPECT_EQ(Count(trace, "Erro de Acesso ao Registry [681]: RegOpenKeyEx Software\r\n"
                         "The create operation stopped after reaching a symbolic link."),
            2u)
      << trace;
}

// A child forked while the working copy's lock is held does not keep it: once the parent lets go,
// the lock is free again although the child lives on.
TEST_F(Reliability, ChildForkedDuringACheckDoesNotHoldTheWorkingCopyLock) {
  FileSystem& files = *SystemPlatform().files;
  const FileHandle lock = files.LockLayoutCopy();
  ASSERT_GT(lock, 0);
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)!write(started[1], "x", 1);  // fork() has returned here: the child's handler has run
    sleep(60);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(started[0], &byte, 1), 1);
  close(started[0]);
  close(started[1]);
  files.UnlockLayoutCopy(lock);
  const FileHandle again = files.LockLayoutCopy();
  EXPECT_GT(again, 0);
  if (again > 0) files.UnlockLayoutCopy(again);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// ----- One thread's one-shot timeout -----

// Thread A sets a one-second timeout; thread B's status call, meanwhile, waits its usual time for
// a printer that answers after 1.5 s and gets 33; A's own command takes A's second and gives 10.
TEST_F(Reliability, OneShotTimeoutBelongsToTheThreadThatSetIt) {
  for (bool library : {false, true}) {
    const char* link = library ? "library" : "serial";
    Open(library);
    printer.SetDelay(1500);
    ecf_ProximoTimeout("1");
    int other = -1;
    std::thread b([&other] { other = ecf_EstadoImpressora(); });
    b.join();
    EXPECT_EQ(other, ECF_OK) << link;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE) << link;
    printer.SetDelay(0);
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  }
}

// ----- A timer signal during an exchange through the library -----

void NoteSignal(int) {}

// A one-millisecond timer on the calling thread, its signal caught without SA_RESTART, while the
// stand-in library waits 300 ms for the printer's answer: the wait goes on for the time left and
// the answer is taken.
TEST_F(Reliability, TimerSignalsDoNotCutTheLibrarysWait) {
  Open(true);
  printer.SetDelay(300);
  struct sigaction on_alarm {
  }, before{};
  on_alarm.sa_handler = NoteSignal;
  sigemptyset(&on_alarm.sa_mask);
  on_alarm.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGALRM, &on_alarm, &before), 0);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGALRM;
  event._sigev_un._tid = static_cast<pid_t>(gettid());
  timer_t timer;
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
  itimerspec every_ms{{0, 1000000}, {0, 1000000}};
  ASSERT_EQ(timer_settime(timer, 0, &every_ms, nullptr), 0);
  int results[3];
  for (int& result : results) result = ecf_EstadoImpressora();
  timer_delete(timer);
  sigaction(SIGALRM, &before, nullptr);
  for (int result : results) EXPECT_EQ(result, ECF_OK);
}

}  // namespace
}  // namespace tamrisk::e2e
