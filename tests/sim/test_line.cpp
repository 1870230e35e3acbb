/*
 * Gives tests the driver's end of the simulated printer's line, plus helpers around it. TestLine
 * owns one descriptor and closes it on destruction: either a device file opened raw, or a TCP
 * socket connected from a port map entry. Every call uses that descriptor as is, so callers check
 * ok() first. Send writes a frame, Read collects the answer by timeouts, and HungUp checks whether
 * the other end closed. BuildFrame looks up the code's layout and formats each value through Field
 * and Pad, while TempFile and ReadFile handle scratch files.
 */
#include "test_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/layouts.h"
#include "net/port_entry.h"

namespace simtest {

namespace {

// A connection to a port map entry of the simulated printer's TCP port ("tcp://127.0.0.1:PORT",
// "rfc2217://[::1]:PORT"), read as the driver reads it; -1 when it names no server or is refused.
int ConnectTo(const std::string& entry) {
  // A kDevice entry names a device path, not a server, so no connection is made for it here.
  tamrisk::PortTarget target;
  if (!tamrisk::ParsePortTarget(entry.c_str(), &target, nullptr) ||
      target.kind == tamrisk::PortKind::kDevice) {
    return -1;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(target.host, std::to_string(target.port).c_str(), &hints, &found) != 0) {
    return -1;
  }
  int fd = -1;
  // Tries each resolved address in turn and stops at the first that connects; a socket that fails
  // to connect is closed before the next try.
  for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

TestLine::TestLine(const std::string& device) {
  if (device.find("://") != std::string::npos) {
    fd_ = ConnectTo(device);
    return;
  }
  fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  termios tio{};
  tcgetattr(fd_, &tio);
  // Raw mode turns off echo, line editing and byte translation, so frame bytes pass through
  // unchanged.
  cfmakeraw(&tio);
  tcsetattr(fd_, TCSANOW, &tio);
}

TestLine::~TestLine() {
  if (fd_ >= 0) close(fd_);
}

bool TestLine::Send(const std::string& bytes) {
  return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string TestLine::Read(size_t max, int first_ms, int quiet_ms) {
  std::string got;
  while (got.size() < max) {
    pollfd p{fd_, POLLIN, 0};
    // With the defaults, the first byte may take up to 3000 ms, and after that any 200 ms gap ends
    // the read; a timeout or poll error returns what came so far.
    if (poll(&p, 1, got.empty() ? first_ms : quiet_ms) <= 0) break;
    char buffer[4096];
    ssize_t n = read(fd_, buffer, std::min(sizeof buffer, max - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

bool TestLine::HungUp(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char byte;
  // If data is waiting instead, one byte is read and lost, and the result is true only when that
  // read meets end of file or fails.
  return (p.revents & (POLLHUP | POLLERR)) != 0 || read(fd_, &byte, 1) <= 0;
}

std::string TempFile(const char* stem) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string("ecfsim-") + stem + "-XXXXXX"))
          .string();
  int fd = mkstemp(&pattern[0]);
  if (fd >= 0) close(fd);
  return pattern;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string Pad(const std::string& text, size_t width, bool left) {
  // Longer text is cut from the right: Pad("ARROZ", 3, false) gives "ARR", while Pad("ARROZ", 7,
  // true) adds two blanks after it.
  std::string cut = text.substr(0, width);
  std::string blanks(width - cut.size(), ' ');
  return left ? cut + blanks : blanks + cut;
}

std::string Field(const tamrisk::FieldSpec& spec, const std::string& value) {
  switch (spec.kind) {
    case tamrisk::FieldKind::kLeftText:
    case tamrisk::FieldKind::kArea: return Pad(value, spec.width, true);
    case tamrisk::FieldKind::kRightText: return Pad(value, spec.width, false);
    case tamrisk::FieldKind::kNumber: {
      char digits[32];
      // Zero-filled to the width: width 3 with "20" gives "020"; text atoi cannot read counts as
      // 0, so "000"; "12345" is cut to "123".
      std::snprintf(digits, sizeof digits, "%0*d", spec.width, std::atoi(value.c_str()));
      return std::string(digits).substr(0, spec.width);
    }
    case tamrisk::FieldKind::kChar: return std::string(1, value.empty() ? '\0' : value[0]);
    case tamrisk::FieldKind::kFixed: return std::string(1, spec.fixed);
  }
  return std::string();
}

}  // namespace

std::string BuildFrame(const char* code, const std::vector<std::string>& values) {
  const tamrisk::CommandLayout* layout = tamrisk::FindLayout(code);
  std::string frame = std::string("\x1b"
                                  "f") +
                      code;
  // Values pair with fields by position, fixed fields included even though they ignore theirs; a
  // missing value is empty, and an unknown code yields only the header.
  for (int i = 0; layout != nullptr && i < layout->field_count; ++i) {
    frame += Field(layout->fields[i], i < static_cast<int>(values.size()) ? values[i] : "");
  }
  return frame;
}

}  // namespace simtest
