/*
 * Implements the same socket calls over Winsock. Winsock is started on the first Listen, and
 * addresses are resolved and refused unless loopback, as on POSIX. The listener and each accepted
 * socket are switched to non-blocking mode. The waits use select, and failures become kWouldBlock,
 * kFailed or the texts of ErrorText.
 */
#include "os/net_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "os/win32/win32_text.h"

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
  // 64 bytes exceed the 46 the longest IPv6 text needs, so any address fits.
  char host[64] = "";
  if (a->sa_family == AF_INET6) {
    auto* v6 = reinterpret_cast<const sockaddr_in6*>(a);
    inet_ntop(AF_INET6, const_cast<in6_addr*>(&v6->sin6_addr), host, sizeof host);
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(v6->sin6_port));
  }
  auto* v4 = reinterpret_cast<const sockaddr_in*>(a);
  inet_ntop(AF_INET, const_cast<in_addr*>(&v4->sin_addr), host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(v4->sin_port));
}

// The errors a person meets when starting the printer on a port, in words of their own (Wine and
// some Windows versions have no text for the Winsock codes); the system's words for the rest.
std::string ErrorText(int code) {
  // getaddrinfo's return codes use the WSA numbering here, as WSAGetLastError's do, so both kinds
  // of Listen failure go through this one switch.
  switch (code) {
    case WSAEADDRINUSE: return kPortTakenText;
    case WSAEACCES:
      return "the system keeps that port from this program (reserved, or taken exclusively)";
    case WSAEADDRNOTAVAIL: return "that address is not one of this machine's";
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA: return "no such host";
    case WSATRY_AGAIN: return "the host's name cannot be looked up now";
    default: return SystemErrorText(static_cast<DWORD>(code));
  }
}

void MakeNonBlocking(SOCKET s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}

bool Started() {
  // WSAStartup runs once, on the first call, and its result is kept. A failure is not retried, so
  // every later Listen fails the same way.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace

ListenResult Listen(const std::string& host, int port, bool any_address, Handle* listener,
                    std::string* bound, std::string* error) {
  if (!Started()) {
    *error = "Winsock cannot start";
    return ListenResult::kFailed;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int looked_up = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (looked_up != 0) {
    *error = host + ": " + ErrorText(looked_up);
    return ListenResult::kFailed;
  }
  if (!any_address && !IsLoopback(found->ai_addr)) {
    *bound = AddressText(found->ai_addr);
    freeaddrinfo(found);
    return ListenResult::kNotLoopback;
  }
  const SOCKET s = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
  // A port another program listens on must be refused, not shared.
  const BOOL on = TRUE;
  if (s != INVALID_SOCKET) {
    // Set before bind, where it takes effect. A port already held by a listener then makes bind
    // fail with WSAEADDRINUSE.
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  }
  const bool ok = s != INVALID_SOCKET &&
                  bind(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0 &&
                  listen(s, 4) == 0;
  // Read before freeaddrinfo, so the code is that of the step that failed; it is unused when all
  // the steps succeed.
  const int failure = WSAGetLastError();
  freeaddrinfo(found);
  if (!ok) {
    *error = "cannot listen on " + host + ":" + service + ": " + ErrorText(failure);
    if (s != INVALID_SOCKET) closesocket(s);
    return ListenResult::kFailed;
  }
  MakeNonBlocking(s);
  sockaddr_storage at{};
  int len = sizeof at;
  // Gives the port the system picked when port was 0.
  getsockname(s, reinterpret_cast<sockaddr*>(&at), &len);
  *bound = AddressText(reinterpret_cast<sockaddr*>(&at));
  *listener = static_cast<Handle>(s);
  return ListenResult::kListening;
}

Handle Accept(Handle listener, std::string* peer) {
  sockaddr_storage from{};
  int len = sizeof from;
  // Plain accept, so the socket it returns is made non-blocking just below, as every socket here
  // must be.
  const SOCKET s = accept(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&from), &len);
  if (s == INVALID_SOCKET) return kNoSocket;
  if (peer != nullptr) *peer = AddressText(reinterpret_cast<sockaddr*>(&from));
  MakeNonBlocking(s);
  return static_cast<Handle>(s);
}

bool WaitReadable(Handle a, Handle b, int timeout_ms, bool* a_ready, bool* b_ready) {
  fd_set read_set;
  FD_ZERO(&read_set);
  FD_SET(static_cast<SOCKET>(a), &read_set);
  if (b != kNoSocket) FD_SET(static_cast<SOCKET>(b), &read_set);
  // The milliseconds are split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
  timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // Winsock ignores select's first argument. A closed connection also shows as readable, since
  // recv then returns 0.
  const int n = select(0, &read_set, nullptr, nullptr, &wait);
  *a_ready = n > 0 && FD_ISSET(static_cast<SOCKET>(a), &read_set);
  *b_ready = n > 0 && b != kNoSocket && FD_ISSET(static_cast<SOCKET>(b), &read_set);
  return *a_ready || *b_ready;
}

bool WaitWritable(Handle h, int timeout_ms) {
  fd_set write_set;
  FD_ZERO(&write_set);
  FD_SET(static_cast<SOCKET>(h), &write_set);
  timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return select(0, nullptr, &write_set, nullptr, &wait) > 0;
}

long Receive(Handle h, void* data, size_t size) {
  const int n = recv(static_cast<SOCKET>(h), static_cast<char*>(data), static_cast<int>(size), 0);
  if (n >= 0) return n;
  // Any code other than WSAEWOULDBLOCK, such as a reset connection, gives kFailed.
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

long Send(Handle h, const void* data, size_t size) {
  const int n =
      send(static_cast<SOCKET>(h), static_cast<const char*>(data), static_cast<int>(size), 0);
  if (n >= 0) return n;
  // Windows raises no SIGPIPE, so no flag is needed, and a broken connection comes back as
  // kFailed.
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

void SendAndEnd(Handle h, const void* data, size_t size) {
  // There is no MSG_MORE here, so the text and the end of the stream may leave in separate
  // segments. SD_SEND closes only the sending side.
  send(static_cast<SOCKET>(h), static_cast<const char*>(data), static_cast<int>(size), 0);
  shutdown(static_cast<SOCKET>(h), SD_SEND);
}

void Close(Handle h) {
  // kNoSocket is skipped, so closing a handle that was never opened does nothing.
  if (h != kNoSocket) closesocket(static_cast<SOCKET>(h));
}

}  // namespace ecfsim::net
