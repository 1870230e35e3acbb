// The driver with something other than a regular file where one of its state files belongs: the
// working copy of check layouts, or the day's trace. run_state_files.sh puts a FIFO, a directory
// or a device node there before it starts this program, and afterwards checks that it is still
// there as it was.
//
//   tamrisk_state_files check|trace|lock
//
// check: a check with a good layout must come back either with 20 and nothing sent, or printed
//        (33, its own frame) through a working copy in another place the platform allows.
// trace: with tracing on, the status command must come back with 33.
// lock:  the working copy's lock file is held by another open of it for the whole run (a hung
//        program): the check must still print (33, its own frame) and the day's trace must say
//        that it went on without the lock.
// Prints one PASS or FAIL line; exit code 0 on PASS. A call that blocks shows as a timeout of the
// script.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "check_cases.h"
#include "loopback_port.h"
#include "tamrisk.h"

namespace {

// Takes the lock of path the way another program holding the working copy's lock does, for the
// rest of the run. False when it cannot.
bool HoldLockFile(const std::string& path) {
#if defined(_WIN32)
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED at = {};
  return h != INVALID_HANDLE_VALUE && LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
#else
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return fd >= 0 && flock(fd, LOCK_EX) == 0;
#endif
}

std::string ReadAll(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  return text;
}

// The day's trace file as the driver names it.
std::string TodaysTrace() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char path[1024] = "";
  tamrisk::ActivePlatform().files->StatePath(
      (std::string(kDays[local != nullptr ? local->tm_wday : 0]) + ".log").c_str(), path,
      sizeof path);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const bool lock = argc == 2 && std::strcmp(argv[1], "lock") == 0;
  const bool check = lock || (argc == 2 && std::strcmp(argv[1], "check") == 0);
  if (argc != 2 || (!check && std::strcmp(argv[1], "trace") != 0)) {
    std::fprintf(stderr, "usage: %s check|trace|lock\n", argv[0]);
    return 2;
  }
  if (lock) {
    char copy[1024] = "";
    if (!tamrisk::ActivePlatform().files->LayoutCopyPath(copy, sizeof copy) ||
        !HoldLockFile(std::string(copy) + ".lock")) {
      std::printf("FAIL: cannot hold the working copy's lock\n");
      return 1;
    }
  }
  tamrisk::checks::LoopbackPort& port = tamrisk::checks::InstallLoopbackPrinter();
  if (int rc = ecf_InicializaDLL("COM9"); rc != ECF_OK) {
    std::printf("FAIL: the driver does not open (%d)\n", rc);
    return 1;
  }
  ecf_LogSerial("1");
  port.frames.clear();
  int result;
  std::string problem;
  if (check) {
    const std::string layout = std::string("[BANK1]\n") + TAMRISK_SHORT_KEYS;
    std::FILE* f = std::fopen("layout.ini", "wb");
    if (f == nullptr || std::fwrite(layout.data(), 1, layout.size(), f) != layout.size() ||
        std::fclose(f) != 0) {
      std::printf("FAIL: cannot write layout.ini\n");
      return 1;
    }
    result = ecf_ImprimeCheque(TAMRISK_CHECK_TEXTS34, "BANK1", "layout.ini");
    const std::string frame(TAMRISK_FRAME(TAMRISK_FRAME_SHORT));
    if (lock) {
      if (result != 33 || port.frames.size() != 1 || port.frames[0] != frame) {
        problem = "the check did not print while the lock was held";
      } else if (ReadAll(TodaysTrace()).find("ocupada por 2 s") == std::string::npos) {
        problem = "the trace does not say that the check went on without the lock";
      }
    } else if (result == ECF_FILE_ERROR) {
      if (!port.frames.empty()) problem = "20 with a frame sent";
    } else if (result != 33 || port.frames.size() != 1 || port.frames[0] != frame) {
      problem = "neither 20 nor its own frame printed";
    }
  } else {
    result = ecf_EstadoImpressora();
    if (result != 33) problem = "the status command failed";
  }
  ecf_LogSerial("0");
  ecf_FinalizaDLL();
  char copy[1024] = "";
  tamrisk::ActivePlatform().files->LayoutCopyPath(copy, sizeof copy);
  std::printf("%s %s: result %d, %zu frame(s), working copy %s%s%s\n",
              problem.empty() ? "PASS" : "FAIL", argv[1], result, port.frames.size(), copy,
              problem.empty() ? "" : ": ", problem.c_str());
  return problem.empty() ? 0 : 1;
}
