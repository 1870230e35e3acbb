/*
 * Implements the socket calls over POSIX sockets. Listen resolves the host, refuses a non-loopback
 * address unless any_address is set, and binds a non-blocking listener. Accept yields non-blocking
 * connections, the waits use poll, and Receive and Send map errno to kWouldBlock or kFailed.
 * AddressText writes both the bound address and the peer in the same form.
 */
#include "os/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ecfsim::net {

namespace {

bool IsLoopback(const sockaddr* a) {
  if (a->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(a);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (a->sa_family == AF_INET6) {
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
  }
  return false;
}

std::string AddressText(const sockaddr* a) {
  char host[INET6_ADDRSTRLEN] = "";
  int port = 0;
  if (a->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(a);
  inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
  port = ntohs(v4->sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

void MakeNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ListenResult Listen(const std::string& host, int port, bool any_address, Handle* listener,
                    std::string* bound, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int looked_up = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (looked_up != 0) {
    *error = host + ": " + gai_strerror(looked_up);
    return ListenResult::kFailed;
  }
  // Only the first address getaddrinfo returns is checked and used. A refused address is still
  // written to *bound so the caller can name it.
  if (!any_address && !IsLoopback(found->ai_addr)) {
    *bound = AddressText(found->ai_addr);
    freeaddrinfo(found);
    return ListenResult::kNotLoopback;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // SO_REUSEADDR lets a restart bind the port while connections of an earlier run are still
  // closing.
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool ok = fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 4) == 0;
  // errno is saved before freeaddrinfo runs, so the reason reported is that of socket, bind or
  // listen.
  const int saved = errno;
  freeaddrinfo(found);
  if (!ok) {
    *error = "cannot listen on " + host + ":" + service + ": " +
             (saved == EADDRINUSE ? kPortTakenText : std::strerror(saved));
    if (fd >= 0) close(fd);
    return ListenResult::kFailed;
  }
  MakeNonBlocking(fd);
  sockaddr_storage at{};
  socklen_t len = sizeof at;
  // Asked back from the socket so that port 0 reports the port the system picked.
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
  *bound = AddressText(reinterpret_cast<sockaddr*>(&at));
  *listener = fd;
  return ListenResult::kListening;
}

Handle Accept(Handle listener, std::string* peer) {
  sockaddr_storage from{};
  socklen_t len = sizeof from;
  const int fd = accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&from), &len,
                         SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return kNoSocket;
  if (peer != nullptr) *peer = AddressText(reinterpret_cast<sockaddr*>(&from));
  return fd;
}

bool WaitReadable(Handle a, Handle b, int timeout_ms, bool* a_ready, bool* b_ready) {
  pollfd p[2] = {{static_cast<int>(a), POLLIN, 0}, {static_cast<int>(b), POLLIN, 0}};
  // With b equal to kNoSocket only the first entry is polled. Any revents, whether data, hang-up
  // or error, counts as ready. A timeout or a poll failure gives n <= 0 and leaves both flags
  // false.
  const int n = poll(p, b == kNoSocket ? 1 : 2, timeout_ms);
  *a_ready = n > 0 && p[0].revents != 0;
  *b_ready = n > 0 && b != kNoSocket && p[1].revents != 0;
  return *a_ready || *b_ready;
}

bool WaitWritable(Handle h, int timeout_ms) {
  pollfd p{static_cast<int>(h), POLLOUT, 0};
  return poll(&p, 1, timeout_ms) > 0;
}

long Receive(Handle h, void* data, size_t size) {
  const ssize_t n = recv(static_cast<int>(h), data, size, 0);
  if (n >= 0) return static_cast<long>(n);
  // EINTR is reported as kWouldBlock, so the caller waits and tries again.
  return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? kWouldBlock : kFailed;
}

long Send(Handle h, const void* data, size_t size) {
  // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, which becomes kFailed, instead of
  // raising SIGPIPE.
  const ssize_t n = send(static_cast<int>(h), data, size, MSG_NOSIGNAL);
  if (n >= 0) return static_cast<long>(n);
  return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? kWouldBlock : kFailed;
}

void SendAndEnd(Handle h, const void* data, size_t size) {
  // Held back (MSG_MORE) until the shutdown, which sends it with the end of the stream.
  send(static_cast<int>(h), data, size, MSG_NOSIGNAL | MSG_MORE);
  // SHUT_WR ends only the sending side, so the handle still has to be passed to Close.
  shutdown(static_cast<int>(h), SHUT_WR);
}

void Close(Handle h) {
  if (h != kNoSocket) close(static_cast<int>(h));
}

}  // namespace ecfsim::net
