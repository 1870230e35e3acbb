/*
 * Gives the printer a pseudo-terminal line: Open creates the master, keeps the slave open in raw
 * 9600 8N1, and records the slave's path for the driver. ReadByte hands out bytes from a 256-byte
 * buffer and refills it with one read of the master after poll says it is readable. Write sends
 * through WriteSome, where each call waits at most 20 ms, so the stop flag is seen between pieces.
 * Close resets both descriptors and the buffer; Open calls it first, so reopening drops any old
 * state.
 */
#include "line/pty_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "line/make_line.h"

namespace ecfsim {

namespace {

// It uses errno as it is at the call, so it must run before anything else can change errno. It
// always returns false, so callers can return its result.
bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// Raw bytes at 9600 8N1, as the printer's line runs; no echo, no line editing, no CR/LF mapping.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  tio.c_cflag |= CLOCAL | CREAD;
  // A read on the slave blocks until at least one byte is there, with no inter-byte timer.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

std::unique_ptr<Line> OpenPseudoTerminal(std::string* error) {
  auto pty = std::make_unique<PtyPort>();
  if (!pty->Open(error)) return nullptr;
  return pty;
}

PtyPort::~PtyPort() { Close(); }

bool PtyPort::Open(std::string* error) {
  Close();
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return Fail(error, "posix_openpt");
  // Non-blocking, so that a write to a full line never holds the worker past a stop request.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // The slave cannot be opened until its ownership is granted and it is unlocked.
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    Fail(error, "grantpt/unlockpt");
    Close();
    return false;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    Fail(error, "ptsname_r");
    Close();
    return false;
  }
  slave_path_ = name;
  // Opening the slave here is what keeps it held for the port's whole life.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || !MakeRaw(slave_)) {
    Fail(error, "slave");
    Close();
    return false;
  }
  return true;
}

void PtyPort::Close() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = -1;
  master_ = -1;
  buffered_ = next_ = 0;
}

int PtyPort::ReadByte(int timeout_ms) {
  // Bytes already buffered are served first, so the timeout applies only once the buffer is empty.
  if (next_ < buffered_) return buffer_[next_++];
  if (master_ < 0) return kLineGone;
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  // An interrupted poll reports a timeout, so the caller simply asks again.
  if (ready < 0) return errno == EINTR ? kTimeout : kLineGone;
  if (ready == 0) return kTimeout;
  ssize_t n = read(master_, buffer_, sizeof buffer_);
  // With the master non-blocking, a read that finds nothing after poll counts as a timeout, not a
  // hang-up.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return kTimeout;
  if (n <= 0) return kLineGone;
  buffered_ = static_cast<size_t>(n);
  next_ = 1;
  return buffer_[0];
}

bool PtyPort::Write(const std::string& bytes, const std::atomic<bool>& stop) {
  constexpr int kSliceMs = 20;  // how often a blocked write looks at the stop flag
  size_t done = 0;
  while (done < bytes.size()) {
    int n = WriteSome(bytes.data() + done, bytes.size() - done, kSliceMs);
    // The stop flag is checked after every slice, even one that wrote bytes, so a stop can leave
    // the bytes partly sent.
    if (n < 0 || stop) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int PtyPort::WriteSome(const char* data, size_t len, int timeout_ms) {
  if (master_ < 0) return -1;
  pollfd p{master_, POLLOUT, 0};
  int ready = poll(&p, 1, timeout_ms);
  // Zero means nothing was written in this slice and the caller should try again; -1 means the
  // line failed.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  ssize_t n = write(master_, data, len);
  if (n < 0) return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
  return static_cast<int>(n);
}

}  // namespace ecfsim
