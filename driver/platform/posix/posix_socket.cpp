#include "platform/posix/posix_socket.h"

#include "platform/posix/posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tamrisk {

namespace {

ConnectResult ResultOfErrno(int error) {
  switch (error) {
    case ECONNREFUSED:
      return ConnectResult::kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case EADDRNOTAVAIL:
      return ConnectResult::kUnreachable;
    case ETIMEDOUT:
      return ConnectResult::kTimedOut;
    default:
      return ConnectResult::kFailed;
  }
}

}  // namespace

PosixSocket::~PosixSocket() { Close(); }

uint32_t PosixSocket::Resolve(const char* host, uint16_t port, NetAddress* addresses,
                              uint32_t max) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  char service[8];
  std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
  addrinfo* found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) != 0) return 0;
  uint32_t count = 0;
  for (const addrinfo* a = found; a != nullptr && count < max; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(addresses[count].bytes)) continue;
    std::memcpy(addresses[count].bytes, a->ai_addr, a->ai_addrlen);
    addresses[count].length = static_cast<uint32_t>(a->ai_addrlen);
    ++count;
  }
  freeaddrinfo(found);
  return count;
}

// A non-blocking connect waited for with poll, so that a server that does not answer costs at
// most timeout_ms; the socket stays non-blocking, and every wait afterwards is a poll.
ConnectResult PosixSocket::Connect(const NetAddress& address, uint32_t timeout_ms) {
  Close();
  const sockaddr* to = reinterpret_cast<const sockaddr*>(address.bytes);
  fd_ = socket(to->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd_ < 0) return ConnectResult::kFailed;
  HoldDescriptor(fd_, &fd_);  // closed in a child of fork()
  // Each frame is one send: out at once, with no waiting to gather more.
  const int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  ConnectResult result = ConnectResult::kConnected;
  if (connect(fd_, to, address.length) != 0) {
    if (errno != EINPROGRESS) {
      result = ResultOfErrno(errno);
    } else {
      pollfd p{fd_, POLLOUT, 0};
      int ready;
      do {
        ready = poll(&p, 1, static_cast<int>(timeout_ms));
      } while (ready < 0 && errno == EINTR);
      int error = 0;
      socklen_t length = sizeof(error);
      if (ready == 0) {
        result = ConnectResult::kTimedOut;
      } else if (ready < 0 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        result = ConnectResult::kFailed;
      } else if (error != 0) {
        result = ResultOfErrno(error);
      }
    }
  }
  if (result != ConnectResult::kConnected) Close();
  return result;
}

void PosixSocket::Close() {
  if (fd_ >= 0) {
    ReleaseDescriptor(fd_);
    close(fd_);
  }
  fd_ = -1;
}

bool PosixSocket::Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms) {
  const char* bytes = static_cast<const char*>(data);
  uint32_t done = 0;
  const uint64_t end = NowMs() + wait_ms;
  bool ok = fd_ >= 0;
  while (ok && done < count) {
    // MSG_NOSIGNAL: a connection closed by the far end fails the send instead of raising SIGPIPE
    // in the caller's process.
    const ssize_t n = send(fd_, bytes + done, count - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The far end does not read: wait for room only as long as the caller allows.
      const uint64_t now = NowMs();
      if (now >= end) break;
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(end - now)) < 0 && errno != EINTR) ok = false;
    } else if (!(n < 0 && errno == EINTR)) {
      ok = false;
    }
  }
  *sent = done;
  return ok;
}

bool PosixSocket::Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) {
  *got = 0;
  if (fd_ < 0) return false;
  if (count == 0) return true;
  pollfd p{fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, static_cast<int>(wait_ms));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return false;
  if (ready == 0) return true;
  for (;;) {
    const ssize_t n = recv(fd_, data, count, 0);
    if (n > 0) {
      *got = static_cast<uint32_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // Readable and nothing came (a spurious wake-up) is no loss; 0 bytes or an error is.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

uint64_t PosixSocket::NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace tamrisk
