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

// A new file beside path holding text, synced to the disk and locked: its descriptor, or -1 with
// a reason. *temp is its name.
int WriteTemporary(const std::string& path, const std::string& text, std::string* temp,
                   std::string* error) {
  *temp = path + kTempInfix + "XXXXXX";
  const int fd = mkostemp(&(*temp)[0], O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return -1;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Synced before it takes the file's name, so a crash leaves the old file or the whole new one.
  // A file no one else has seen yet locks at once.
  const bool written = done == text.size() && fsync(fd) == 0;
  if (!written || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    close(fd);
    unlink(temp->c_str());
    return -1;
  }
  return fd;
}

// True when path names the file open as fd.
bool SameFile(int fd, const std::string& path) {
  struct stat open_file {
  }, named{};
  return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

int NamesOf(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? static_cast<int>(info.st_nlink) : 0;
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

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string temp;
  const int fd = WriteTemporary(path, text, &temp, error);
  if (fd < 0) return false;
  const bool renamed = rename(temp.c_str(), path.c_str()) == 0;
  if (!renamed) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
  }
  close(fd);
  if (renamed) SyncDirectory(path);
  return renamed;
}

LockedFile::Result LockedFile::Lock(const std::string& path, std::string* error) {
  Release();
  // A file replaced between its opening and its lock is no longer the one the name gives: the
  // file there now is tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Not blocking: a FIFO in the file's place must not hold the printer up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return Result::kMissing;
      *error = "cannot read " + path + ": " + std::strerror(errno);
      return Result::kFailed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      *error = "cannot read " + path + ": not a regular file";
      return Result::kFailed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int saved = errno;
      close(fd);
      *error = "cannot lock " + path + ": " + std::strerror(saved);
      return saved == EWOULDBLOCK ? Result::kInUse : Result::kFailed;
    }
    if (SameFile(fd, path)) {
      path_ = path;
      handle_ = fd;
      return Result::kLocked;
    }
    close(fd);
  }
  *error = "cannot lock " + path + ": it keeps being replaced";
  return Result::kFailed;
}

LockedFile::Result LockedFile::Create(const std::string& path, const std::string& text,
                                      std::string* error) {
  Release();
  std::string temp;
  const int fd = WriteTemporary(path, text, &temp, error);
  if (fd < 0) return Result::kFailed;
  // The new file takes the name by a hard link, which fails when a file has that name by then;
  // the temporary name then goes. A file system without hard links renames it instead.
  if (link(temp.c_str(), path.c_str()) == 0) {
    unlink(temp.c_str());
  } else {
    const int saved = errno;
    const bool no_links = saved == EPERM || saved == EOPNOTSUPP;
    if (!no_links || rename(temp.c_str(), path.c_str()) != 0) {
      *error = "cannot write " + path + ": " + std::strerror(no_links ? errno : saved);
      unlink(temp.c_str());
      close(fd);
      return saved == EEXIST ? Result::kExists : Result::kFailed;
    }
  }
  SyncDirectory(path);
  path_ = path;
  handle_ = fd;
  return Result::kLocked;
}

bool LockedFile::Read(std::string* text, std::string* error) const {
  const int fd = static_cast<int>(handle_);
  text->clear();
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path_ + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text->append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

int LockedFile::Names() const { return handle_ == kNone ? 0 : NamesOf(static_cast<int>(handle_)); }

bool LockedFile::Replace(const std::string& text, std::string* error) {
  std::string temp;
  const int fd = WriteTemporary(path_, text, &temp, error);
  if (fd < 0) return false;
  if (rename(temp.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    unlink(temp.c_str());
    close(fd);
    return false;
  }
  SyncDirectory(path_);
  // The file replaced, and those replaced before, are let go once no name reaches them.
  if (handle_ != kNone) kept_.push_back(handle_);
  handle_ = fd;
  std::vector<intptr_t> still_named;
  for (intptr_t old : kept_) {
    if (NamesOf(static_cast<int>(old)) > 0) {
      still_named.push_back(old);
    } else {
      close(static_cast<int>(old));
    }
  }
  kept_.swap(still_named);
  return true;
}

void LockedFile::Release() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  for (intptr_t old : kept_) close(static_cast<int>(old));
  handle_ = kNone;
  kept_.clear();
}

}  // namespace ecfsim
