/*
 * Keeps an append-only POSIX descriptor in handle_. Open must succeed before Write, which fails
 * while handle_ is kNone. Close, or a later Open, lets the previous descriptor go.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/append_file.h"

namespace ecfsim {

// Line ends are the same in a text file as in bytes here.
bool AppendFile::Open(const std::string& path, Kind kind, std::string* error) {
  Close();
  // O_APPEND moves each write to the file's current end. O_CREAT makes a missing file with mode
  // 0666 less the umask.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error != nullptr) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  handle_ = fd;
  kind_ = kind;
  return true;
}

void AppendFile::Close() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  handle_ = kNone;
}

bool AppendFile::Write(const std::string& bytes) {
  if (handle_ == kNone) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried. A failure or a zero-byte write returns false,
    // and whatever was already written stays in the file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace ecfsim
