// The bare status exchange: what every exchange must do and nothing more (open, raw 9600 8N1,
// purge, write the 4-byte status frame, wait for and read the one status byte, close). A shared
// library, so that the pyserial script can time it through ctypes in the same process.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The same with any frame: the printer answers every frame with one status byte.
extern "C" __attribute__((visibility("default"))) int tamrisk_bench_bare_frame(
    const char* device, const char* frame, int length) {
  const int fd = open(device, O_RDWR | O_NOCTTY);
  if (fd < 0) return 0;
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
  ok = ok && write(fd, frame, length) == length;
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
