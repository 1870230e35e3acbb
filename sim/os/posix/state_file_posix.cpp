#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/state_file.h"

namespace ecfsim {

namespace {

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

}  // namespace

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


ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return ReadResult::kMissing;
  int failure = fd < 0 ? errno : 0;
  char buffer[65536];
  while (failure == 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  if (fd >= 0) close(fd);
  if (failure == 0) return ReadResult::kRead;
  *error = "cannot read " + path + ": " + std::strerror(failure);
  return ReadResult::kFailed;
}

bool FileLock::Acquire(const std::string& lock_path, bool* in_use, std::string* error) {
  Release();
  *in_use = false;
  const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot open " + lock_path + ": " + std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int saved = errno;
    close(fd);
    *in_use = saved == EWOULDBLOCK;
    *error = "cannot lock " + lock_path + ": " + std::strerror(saved);
    return false;
  }
  handle_ = fd;
  return true;
}

void FileLock::Release() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  handle_ = kNone;
}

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

}  // namespace ecfsim
