// Faults a point-of-sale program meets in the field, end to end against the simulated printer:
// a fiscal connection library that gives up on polls early, a reading whose first byte comes after
// the first exchange gave up, fork() while a call is under way, a working copy's lock held by a hung
// program, one thread's one-shot timeout among several threads, and a timer signal during an
// exchange through the library.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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
  const size_t last = trace.rfind("\x1b" "f600002X;");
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
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
      const int both[2] = {reading ? ecf_LeECF("4", "1", "2", "0", path.c_str())
                                   : ecf_Velmora("X;", path.c_str()),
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
  struct sigaction on_alarm {}, before {};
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
