#include "platform/posix/posix_serial.h"

#include "platform/posix/posix_platform.h"
#include "platform/read_deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#if defined(__linux__)
#include <linux/serial.h>  // struct serial_icounter_struct for TIOCGICOUNT
#endif

namespace tamrisk {

namespace {

// How long an open tries again while the port's lock is held, and the pause between tries.
constexpr int64_t kBusyRetryMs = 100;
constexpr int64_t kBusyPauseMs = 5;

int64_t MonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct BaudRate {
  uint32_t baud;
  speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800}, {921600, B921600},
#endif
};

bool SpeedFromBaud(uint32_t baud, speed_t* speed) {
  for (const BaudRate& rate : kBaudRates) {
    if (rate.baud == baud) {
      *speed = rate.speed;
      return true;
    }
  }
  return false;
}

uint32_t BaudFromSpeed(speed_t speed) {
  for (const BaudRate& rate : kBaudRates) {
    if (rate.speed == speed) return rate.baud;
  }
  return 0;
}

// Parity values are those of the Win32 DCB: 0 none, 1 odd, 2 even, 3 mark, 4 space.
bool SetParity(uint8_t parity, tcflag_t* cflag) {
  *cflag &= ~(PARENB | PARODD);
#ifdef CMSPAR
  *cflag &= ~CMSPAR;
#endif
  switch (parity) {
    case 0: return true;
    case 1: *cflag |= PARENB | PARODD; return true;
    case 2: *cflag |= PARENB; return true;
#ifdef CMSPAR
    case 3: *cflag |= PARENB | CMSPAR | PARODD; return true;
    case 4: *cflag |= PARENB | CMSPAR; return true;
#endif
    default: return false;
  }
}

uint8_t ParityOf(tcflag_t cflag) {
  if (!(cflag & PARENB)) return 0;
#ifdef CMSPAR
  if (cflag & CMSPAR) return (cflag & PARODD) ? 3 : 4;
#endif
  return (cflag & PARODD) ? 1 : 2;
}

bool SetByteSize(uint8_t bits, tcflag_t* cflag) {
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  if (bits < 5 || bits > 8) return false;
  *cflag = (*cflag & ~CSIZE) | kSizes[bits - 5];
  return true;
}

uint8_t ByteSizeOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

// Field by field: a termios may hold padding and fields the kernel does not keep.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof(a.c_cc)) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Milliseconds for poll() from now until end_us, 0 once it has passed. Rounded up, so that a wait
// never gives up before its limit.
int MsUntil(int64_t end_us) {
  const int64_t left_us = end_us - MonotonicUs();
  if (left_us <= 0) return 0;
  const int64_t left_ms = (left_us + 999) / 1000;
  return left_ms > INT_MAX ? INT_MAX : static_cast<int>(left_ms);
}

void SleepUntil(int64_t end_us) {
  const int64_t left_us = end_us - MonotonicUs();
  if (left_us <= 0) return;
  timespec ts{static_cast<time_t>(left_us / 1000000), static_cast<long>(left_us % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Milliseconds for poll() until the deadline: -1 to wait without limit, 0 once it has passed.
int PollMs(const ReadDeadline& deadline) {
  const uint64_t end = deadline.End();
  if (end > static_cast<uint64_t>(INT64_MAX)) return -1;  // kNever, or as good as
  return MsUntil(static_cast<int64_t>(end));
}

}  // namespace

bool DevicePathFor(const char* name, char* out, size_t size) {
  if (name == nullptr || size == 0) return false;
  if (std::strchr(name, '/') != nullptr) {
    const size_t len = std::strlen(name);
    if (len >= size) return false;
    std::memcpy(out, name, len + 1);
    return true;
  }
  if (strncasecmp(name, "COM", 3) != 0) return false;
  const char* digits = name + 3;
  const size_t len = std::strlen(digits);
  if (len == 0 || len > 5 || digits[0] == '0') return false;
  unsigned long number = 0;
  for (size_t i = 0; i < len; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    number = number * 10 + static_cast<unsigned long>(digits[i] - '0');
  }
  const int written = std::snprintf(out, size, "/dev/ttyS%lu", number - 1);
  return written > 0 && static_cast<size_t>(written) < size;
}

PosixSerialPort::~PosixSerialPort() { Close(); }

// One try at the open: the descriptor, or -1 with *busy when another open holds the lock.
// O_NONBLOCK keeps open() from waiting for carrier on a port without CLOCAL, and it stays on:
// every wait is a poll() with the time left, so read() and write() never block by themselves.
// No O_CREAT: only an existing device can be opened.
// Exclusive like an unshared Win32 handle. TIOCEXCL stops later openers of a terminal, but not
// root; the flock on this open file description stops every other open that locks too, in this
// process or another. Reading the settings also tells a terminal from any other device: one
// that is not a terminal opens, and its settings cannot be read, which the caller reports as a
// port that cannot be configured. The open, the lock and the entry in the table of descriptors
// are one window, so that no child of fork() takes a copy of the port with it.
int PosixSerialPort::OpenOnce(const char* path, bool* busy) {
  DescriptorWindow window;
  *busy = false;
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  termios settings{};
  is_terminal_ = tcgetattr(fd, &settings) == 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *busy = errno == EWOULDBLOCK;
    close(fd);
    return -1;
  }
  if (is_terminal_ && ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return -1;
  }
  fd_ = fd;
  HoldDescriptor(fd_, &fd_);
  applied_ = settings;
  return fd;
}

bool PosixSerialPort::Open(const char* device) {
  if (fd_ >= 0) return false;  // the open port is left as it is
  char path[512];
  if (!DevicePathFor(device, path, sizeof(path))) return false;
  // A lock found held is tried again for a moment: the child of a fork() in another thread holds
  // a copy of the port, with its lock, from the fork until its first instructions close it.
  const int64_t give_up_us = MonotonicUs() + kBusyRetryMs * 1000;
  bool busy = false;
  while (OpenOnce(path, &busy) < 0) {
    if (!busy || MonotonicUs() >= give_up_us) return false;
    SleepUntil(MonotonicUs() + kBusyPauseMs * 1000);
  }
  timeouts_ = PortTimeouts{};
  in_queue_known_ = false;
  wanted_ = applied_;
  has_modem_lines_ = true;  // until TIOCMGET says otherwise
  out_queue_empty_ = false;
  // Line errors from before this open are not ours to report. A device without counters has
  // none to report in this open, and is not asked again.
  seen_ = ErrorCounts{};
  has_counters_ = ReadCounters(&seen_);
  return true;
}

void PosixSerialPort::Close() {
  if (fd_ < 0) return;
  // The settings given stay with the device after the close, as on Windows.
  ApplyPendingFlow();
  // The exclusive flag belongs to the tty, not to this descriptor: it would outlive our close while
  // someone else (such as the far end of a pseudo-terminal) keeps the tty open.
  if (is_terminal_) ioctl(fd_, TIOCNXCL);
  DescriptorWindow window;
  const int fd = fd_;
  fd_ = -1;
  ReleaseDescriptor(fd);
  close(fd);  // also releases the flock
}

bool PosixSerialPort::GetSettings(LineSettings* settings) {
  if (fd_ < 0 || settings == nullptr || !is_terminal_) return false;
  const termios& t = wanted_;
  settings->baud = BaudFromSpeed(cfgetospeed(&t));
  settings->byte_size = ByteSizeOf(t.c_cflag);
  settings->parity = ParityOf(t.c_cflag);
  settings->stop_bits = (t.c_cflag & CSTOPB) ? 2 : 0;  // Win32 TWOSTOPBITS / ONESTOPBIT
  settings->parity_check = (t.c_iflag & INPCK) != 0;
  settings->cts_flow = (t.c_cflag & CRTSCTS) != 0;
  return true;
}

bool PosixSerialPort::SetSettings(const LineSettings& settings) {
  if (fd_ < 0 || !is_terminal_) return false;
  termios t = wanted_;
  // A Win32 port moves bytes untouched; a tty starts as a terminal (echo, CR/LF mapping, signal
  // characters, XON/XOFF) and must be made raw for binary frames. Everything else is kept.
  cfmakeraw(&t);
  speed_t speed;
  if (!SpeedFromBaud(settings.baud, &speed) || !SetByteSize(settings.byte_size, &t.c_cflag) ||
      !SetParity(settings.parity, &t.c_cflag)) {
    return false;
  }
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (settings.stop_bits == 0) {
    t.c_cflag &= ~CSTOPB;
  } else {
    t.c_cflag |= CSTOPB;  // one and a half stop bits do not exist here; two is the nearest
  }
  if (settings.parity_check) {
    t.c_iflag |= INPCK;
  } else {
    t.c_iflag &= ~INPCK;
  }
  if (settings.cts_flow) {
    t.c_cflag |= CRTSCTS;
  } else {
    t.c_cflag &= ~CRTSCTS;
  }
  // CLOCAL: a Win32 port ignores carrier detect, so a missing DCD must neither block nor hang up.
  t.c_cflag |= CLOCAL | CREAD;
  // VMIN 1, VTIME 0: the timeouts are done with poll(), and with VMIN 0 a non-blocking read of an
  // empty queue would return 0, which Read must keep for a hung-up line.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  // Only CTS flow control differs from what the device holds: it takes effect when bytes next
  // move (ApplyPendingFlow), and a second change before then may undo it for free.
  termios cts_as_applied = t;
  cts_as_applied.c_cflag = (t.c_cflag & ~CRTSCTS) | (applied_.c_cflag & CRTSCTS);
  if (SameSettings(cts_as_applied, applied_)) {
    wanted_ = t;
    return true;
  }
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  applied_ = t;
  wanted_ = t;
  return true;
}

bool PosixSerialPort::ApplyPendingFlow() {
  if (wanted_.c_cflag == applied_.c_cflag) return true;
  if (tcsetattr(fd_, TCSANOW, &wanted_) != 0) return false;
  applied_ = wanted_;
  return true;
}

bool PosixSerialPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (fd_ < 0) return false;
  timeouts_ = timeouts;
  return true;
}

bool PosixSerialPort::PurgeReceive() {
  in_queue_known_ = false;
  return fd_ >= 0 && tcflush(fd_, TCIFLUSH) == 0;
}

bool PosixSerialPort::PurgeTransmit() {
  if (fd_ < 0 || tcflush(fd_, TCOFLUSH) != 0) return false;
  out_queue_empty_ = true;
  return true;
}

bool PosixSerialPort::QueryStatus(PortStatus* status) {
  return QueryStatusParts(status, kStatusAll);
}

bool PosixSerialPort::QueryStatusParts(PortStatus* status, uint32_t parts) {
  if (fd_ < 0 || status == nullptr) return false;
  *status = PortStatus{};
  if (parts & kStatusInQueue) {
    int in_queue = 0;
    if (ioctl(fd_, FIONREAD, &in_queue) != 0) return false;
    status->in_queue = in_queue > 0 ? static_cast<uint32_t>(in_queue) : 0;
    in_queue_known_ = in_queue > 0;
  }
  if ((parts & kStatusOutQueue) && !out_queue_empty_) {
    int out_queue = 0;
    if (ioctl(fd_, TIOCOUTQ, &out_queue) != 0) out_queue = 0;
    status->out_queue = out_queue > 0 ? static_cast<uint32_t>(out_queue) : 0;
    out_queue_empty_ = status->out_queue == 0;  // stays so until the next write
  }
  if (parts & kStatusCtsHold) status->cts_hold = CtsHeld();
  status->errors = TakeLineErrors();
  return true;
}

// Transmission waits for CTS only when CTS flow is on and the modem lines say CTS is low. A port
// without modem lines (a pseudo-terminal: TIOCMGET fails) is taken as CTS ready, and is not asked
// again in this open.
bool PosixSerialPort::CtsHeld() {
  if (!(wanted_.c_cflag & CRTSCTS) || !has_modem_lines_) return false;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) {
    has_modem_lines_ = false;
    return false;
  }
  return (lines & TIOCM_CTS) == 0;
}

bool PosixSerialPort::ReadCounters(ErrorCounts* counts) const {
#if defined(TIOCGICOUNT)
  serial_icounter_struct icount;
  std::memset(&icount, 0, sizeof(icount));
  if (ioctl(fd_, TIOCGICOUNT, &icount) != 0) return false;
  counts->frame = icount.frame;
  counts->overrun = icount.overrun;
  counts->parity = icount.parity;
  counts->brk = icount.brk;
  counts->buf_overrun = icount.buf_overrun;
  return true;
#else
  (void)counts;
  return false;
#endif
}

// The kernel counts line errors instead of latching flags; a counter that moved since the last
// query is a pending error, so that each query reports and clears, as the Win32 query does.
// A port without counters (a pseudo-terminal) reports no line errors.
uint32_t PosixSerialPort::TakeLineErrors() {
  ErrorCounts now;
  if (!has_counters_ || !ReadCounters(&now)) return 0;
  uint32_t flags = 0;
  if (now.frame != seen_.frame) flags |= kLineFrame;
  if (now.overrun != seen_.overrun) flags |= kLineOverrun;
  if (now.parity != seen_.parity) flags |= kLineRxParity;
  if (now.brk != seen_.brk) flags |= kLineBreak;
  if (now.buf_overrun != seen_.buf_overrun) flags |= kLineRxOver;
  seen_ = now;
  return flags;
}

bool PosixSerialPort::Write(const void* data, uint32_t count, uint32_t* written) {
  uint32_t done = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  bool ok = fd_ >= 0 && (count == 0 || data != nullptr) && ApplyPendingFlow();
  if (ok && count > 0) out_queue_empty_ = false;
  while (ok && done < count) {
    const ssize_t n = write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // The output queue is full: wait, without limit as a Win32 write without timeouts does.
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) ok = false;
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) ok = false;
    } else if (!(n < 0 && errno == EINTR)) {
      ok = false;  // EIO and the like: the device or the far end is gone
    }
  }
  if (written != nullptr) *written = done;
  return ok;
}

bool PosixSerialPort::Read(void* data, uint32_t count, uint32_t* received) {
  uint32_t got = 0;
  uint8_t* bytes = static_cast<uint8_t*>(data);
  bool ok = fd_ >= 0 && (count == 0 || data != nullptr) && ApplyPendingFlow();
  ReadDeadline deadline(timeouts_, count, static_cast<uint64_t>(MonotonicUs()));
  // Bytes seen queued a moment ago (a status query, a wait for input) are read without a poll.
  bool readable = in_queue_known_;
  in_queue_known_ = false;
  while (ok && got < count) {
    if (!readable) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, PollMs(deadline));
      if (ready < 0) {
        ok = errno == EINTR;
        continue;
      }
      if (ready == 0) break;  // a timeout ends the read; fewer bytes than asked is still a success
    }
    readable = false;
    const ssize_t n = read(fd_, bytes + got, count - got);
    if (n > 0) {
      got += static_cast<uint32_t>(n);
      deadline.BytesArrived(static_cast<uint64_t>(MonotonicUs()));
    } else if (!(n < 0 && (errno == EAGAIN || errno == EINTR))) {
      // EIO, or end of file after poll said readable: the line was hung up.
      ok = false;
    }
  }
  if (received != nullptr) *received = got;
  return ok;
}

bool PosixSerialPort::WaitForInput(uint32_t max_ms) {
  if (fd_ < 0 || !ApplyPendingFlow()) return false;
  const int64_t end_us = MonotonicUs() + static_cast<int64_t>(max_ms) * 1000;
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, MsUntil(end_us));
  } while (ready < 0 && errno == EINTR);
  int queued = 0;
  if (ready > 0 && ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0) {
    in_queue_known_ = true;
    return true;
  }
  // Readable with nothing queued: the line was hung up and poll() no longer waits. Sleep out the
  // time left so that a caller polling in a loop does not spin.
  if (ready > 0) SleepUntil(end_us);
  return false;
}

}  // namespace tamrisk
