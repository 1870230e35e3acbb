// The bare status exchange: what every exchange must do and nothing more (open, raw 9600 8N1,
// purge, write the 4-byte status frame, wait for and read the one status byte, close). A shared
// library, so that the pyserial script can time it through ctypes in the same process.
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

int OpenRaw(const char* device) {
  const int fd = open(device, O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t;
  bool ok = tcgetattr(fd, &t) == 0;
  if (ok) {
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ok = tcsetattr(fd, TCSANOW, &t) == 0 && tcflush(fd, TCIOFLUSH) == 0;
  }
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The same with any frame: the printer answers every frame with one status byte.
extern "C" __attribute__((visibility("default"))) int tamrisk_bench_bare_frame(const char* device,
                                                                               const char* frame,
                                                                               int length) {
  const int fd = OpenRaw(device);
  if (fd < 0) return 0;
  bool ok = write(fd, frame, length) == length;
  pollfd p{fd, POLLIN, 0};
  char status = 0;
  ok = ok && poll(&p, 1, 2000) == 1 && read(fd, &status, 1) == 1 && status == '!';
  close(fd);
  return ok ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int tamrisk_bench_bare_exchange(
    const char* device) {
  const char frame[4] = {0x1B, 'f', '0', '0'};
  return tamrisk_bench_bare_frame(device, frame, 4);
}

// A reading (code "16", mode 4) copied from the port to a file as it comes, up to its ETX: the
// simplest loop a capture can be. Returns the bytes stored, or -1.
extern "C" __attribute__((visibility("default"))) long tamrisk_bench_bare_copy(const char* device,
                                                                               const char* path) {
  const int fd = OpenRaw(device);
  if (fd < 0) return -1;
  const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const char frame[] = "\x1b"
                       "f164000000010000000090";
  bool ok = out >= 0 && write(fd, frame, 22) == 22;
  long stored = 0;
  bool first = true;
  char buffer[4096];
  while (ok) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    const char* data = buffer;
    ssize_t count = n;
    if (first) {  // the status byte
      ++data;
      --count;
      first = false;
    }
    const char* end = static_cast<const char*>(memchr(data, 3, static_cast<size_t>(count)));
    const ssize_t keep = end != nullptr ? end - data : count;
    ok = write(out, data, static_cast<size_t>(keep)) == keep;
    stored += keep;
    if (end != nullptr) break;
  }
  if (out >= 0) close(out);
  close(fd);
  return ok ? stored : -1;
}
