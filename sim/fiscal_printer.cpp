#include "fiscal_printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fiscal_rules.h"
#include "fiscal_status.h"

namespace ecfsim {

namespace {

const char kTempInfix[] = ".tmp-";  // path + this + six characters of mkstemp

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a rename in the directory durable.
void SyncDirectory(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Removes the temporary files of path that a run killed while writing left behind. Called with
// the lock held, so no other printer is writing one.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string prefix = BaseOf(path) + kTempInfix;
  DIR* dir = opendir(DirectoryOf(path).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      unlink((DirectoryOf(path) + "/" + name).c_str());
    }
  }
  closedir(dir);
}

// The whole file in *text. 0, or the errno of the failure (ENOENT: there is no file).
int ReadWholeFile(const std::string& path, std::string* text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      close(fd);
      return saved;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

// The file a state path names: the target of a symbolic link (followed to the end), so that
// the memory is written over the file and not over the link, and the lock is the file's own
// whatever name reached it. A path with no file behind it is a new memory there, unless it is a
// link to nothing (a share not mounted, a moved file): that is refused, as the memory it should
// reach exists elsewhere. False with a reason.
bool ResolveStatePath(const std::string& path, std::string* resolved, std::string* error) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) != nullptr) {
    *resolved = real;
    return true;
  }
  const int saved = errno;
  struct stat link {};
  if (saved == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    *error = path + " is a symbolic link to a file that does not exist";
    return false;
  }
  if (saved == ENOENT) {  // no file yet: a new memory under the name given
    *resolved = path;
    return true;
  }
  *error = "cannot read " + path + ": " + std::strerror(saved);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string temp = path + kTempInfix + "XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Synced before the rename, so a crash leaves the old file or the whole new one.
  const bool written = done == text.size() && fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
    unlink(temp.c_str());
    return false;
  }
  SyncDirectory(path);
  return true;
}

FiscalPrinter::FiscalPrinter(Clock clock) : clock_(clock ? clock : Clock(HostLocalSeconds)) {}

FiscalPrinter::~FiscalPrinter() {
  if (lock_fd_ >= 0) close(lock_fd_);  // lets the next printer have the file
}

bool FiscalPrinter::UseStateFile(const std::string& given, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string path;
  if (!ResolveStatePath(given, &path, error)) return false;
  // The lock is on a file of its own beside the resolved file: the state file itself is
  // replaced at every write.
  const std::string lock_path = path + ".lock";
  const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd < 0) {
    *error = "cannot open " + lock_path + ": " + std::strerror(errno);
    return false;
  }
  if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    const int saved = errno;
    close(lock_fd);
    *error = given + (saved == EWOULDBLOCK ? std::string(" is in use by another ecfsim")
                                          : ": cannot lock " + lock_path + ": " +
                                                std::strerror(saved));
    return false;
  }
  RemoveStaleTemporaries(path);
  FiscalMemory memory;
  std::string text;
  const int read_error = ReadWholeFile(path, &text);
  bool ok = true, old_format = false;
  if (read_error == ENOENT) {
    ok = WriteFileAtomically(path, SaveMemory(memory), error);
  } else if (read_error != 0) {
    *error = "cannot read " + path + ": " + std::strerror(read_error);
    ok = false;
  } else if (!LoadMemory(text, &memory, error, &old_format)) {
    *error = given + ": " + *error;
    ok = false;
  } else if (old_format) {
    // Written by the previous version: from now on with its checksum and operation counter.
    ok = WriteFileAtomically(path, SaveMemory(memory), error);
  }
  if (!ok) {
    close(lock_fd);
    return false;
  }
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = lock_fd;
  memory_ = memory;
  state_file_ = path;
  return true;
}

bool FiscalPrinter::Take(const std::string& frame, const ReplySettings& settings,
                         std::string* reply, std::string* roll) {
  const std::string code = frame.size() >= 4 ? frame.substr(2, 2) : std::string();
  if (!IsFiscalCode(code)) return false;
  if (code == "04") {
    if (!settings.register_data.empty()) return false;
    *reply = Register(frame.substr(4));
    if (settings.partial_register >= 0 &&
        settings.partial_register < static_cast<int>(reply->size())) {
      reply->resize(static_cast<size_t>(settings.partial_register));
    }
    return true;
  }
  auto scripted = settings.status.find(code);
  if (scripted != settings.status.end() && scripted->second != kFiscalAccepted) return false;
  *reply = std::string(1, static_cast<char>(Apply(frame, roll)));
  return true;
}

uint8_t FiscalPrinter::Apply(const std::string& frame, std::string* roll) {
  std::lock_guard<std::mutex> lock(mutex_);
  FiscalMemory next = memory_;
  std::string printed;
  uint8_t status = ApplyFiscalFrame(&next, frame, clock_(), &printed);
  if (status != kFiscalAccepted) return status;
  std::string error;
  if (!state_file_.empty() && !WriteFileAtomically(state_file_, SaveMemory(next), &error)) {
    return kMemoryNotStored;
  }
  memory_ = next;
  if (roll != nullptr) *roll += printed;
  return status;
}

FiscalMemory FiscalPrinter::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

std::string FiscalPrinter::Register(const std::string& field) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReadRegister(memory_, field, PrinterTime(memory_, clock_()));
}

}  // namespace ecfsim
