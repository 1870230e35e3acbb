#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port.h"

namespace norrivel {

namespace {

int g_fd = -1;

// "COMn" is the n-th serial port, /dev/ttyS(n-1); a name with '/' is a device path as given.
std::string DevicePath(const char* device) {
  if (std::strchr(device, '/') != nullptr) return device;
  if (strncasecmp(device, "COM", 3) == 0 && std::isdigit(static_cast<unsigned char>(device[3]))) {
    return "/dev/ttyS" + std::to_string(std::atoi(device + 3) - 1);
  }
  return device;
}

bool Configure(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~CRTSCTS;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

bool PortOpen(const char* device) {
  PortClose();
  int fd = open(DevicePath(device).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!Configure(fd)) {
    close(fd);
    return false;
  }
  g_fd = fd;
  return true;
}

void PortClose() {
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
}

bool PortIsOpen() { return g_fd >= 0; }

void PortDiscardInput() {
  if (g_fd >= 0) tcflush(g_fd, TCIFLUSH);
}

bool PortWrite(const char* data, int len) {
  while (len > 0) {
    ssize_t n = write(g_fd, data, static_cast<size_t>(len));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<int>(n);
  }
  return true;
}

// A signal that interrupts the wait or the read does not end it: the wait goes on for the time
// left, so that a caller's timer does not turn an answer on its way into "nothing received".
int PortRead(char* data, int max, int timeout_ms) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long spent_ms =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    const int left_ms = spent_ms >= timeout_ms ? 0 : static_cast<int>(timeout_ms - spent_ms);
    pollfd p{g_fd, POLLIN, 0};
    const int ready = poll(&p, 1, left_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return 0;
    if (ready < 0 || (p.revents & POLLIN) == 0) return -1;
    const ssize_t n = read(g_fd, data, static_cast<size_t>(max));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

}  // namespace norrivel
