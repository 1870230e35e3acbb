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
#include <new>

namespace tamrisk {

namespace {

ConnectResult ResultOfErrno(int error) {
  switch (error) {
    case ECONNREFUSED: return ConnectResult::kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case EADDRNOTAVAIL: return ConnectResult::kUnreachable;
    case ETIMEDOUT: return ConnectResult::kTimedOut;
    default: return ConnectResult::kFailed;
  }
}

}  // namespace

PosixSocket::~PosixSocket() { Close(); }

namespace {

// Copies what getaddrinfo found, up to max addresses; their number.
uint32_t TakeAddresses(const addrinfo* found, NetAddress* addresses, uint32_t max) {
  uint32_t count = 0;
  for (const addrinfo* a = found; a != nullptr && count < max; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(addresses[count].bytes)) continue;
    std::memcpy(addresses[count].bytes, a->ai_addr, a->ai_addrlen);
    addresses[count].length = static_cast<uint32_t>(a->ai_addrlen);
    ++count;
  }
  return count;
}

// One lookup handed to the C library's own lookup threads (getaddrinfo_a): everything it reads
// and writes lives here, on the heap, since a lookup that outlasts its caller's limit finishes
// later, when the caller has gone on.
struct Lookup {
  gaicb request{};
  addrinfo hints{};
  char host[256] = {};
  char service[8] = {};
};

// Lookups whose caller gave up on them; each is freed once the C library is done with it. A
// handful at most (a name server that never answers, an open every few seconds); one that finds
// no free place stays allocated.
Lookup* g_abandoned[8] = {};

void Free(Lookup* lookup) {
  if (lookup->request.ar_result != nullptr) freeaddrinfo(lookup->request.ar_result);
  delete lookup;
}

void FreeFinishedLookups() {
  for (Lookup*& lookup : g_abandoned) {
    if (lookup != nullptr && gai_error(&lookup->request) != EAI_INPROGRESS) {
      Free(lookup);
      lookup = nullptr;
    }
  }
}

void Abandon(Lookup* lookup) {
  for (Lookup*& place : g_abandoned) {
    if (place == nullptr) {
      place = lookup;
      return;
    }
  }
}

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// A numeric address needs no lookup and is read at once. A name goes to getaddrinfo_a, which
// looks it up on a thread of the C library (with the system's name service rules: hosts file,
// DNS, mDNS and the like) while this call waits at most timeout_ms: a name server that never
// answers would otherwise hold the driver's open for the resolver's own limits (10 s by default).
LookupResult PosixSocket::Resolve(const char* host, uint16_t port, uint32_t timeout_ms,
                                  NetAddress* addresses, uint32_t max, uint32_t* count) {
  *count = 0;
  FreeFinishedLookups();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  char service[8];
  std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
  addrinfo* found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) == 0) {
    *count = TakeAddresses(found, addresses, max);
    freeaddrinfo(found);
    return *count > 0 ? LookupResult::kFound : LookupResult::kUnknown;
  }
  Lookup* lookup = new (std::nothrow) Lookup;
  if (lookup == nullptr || std::strlen(host) >= sizeof(lookup->host)) {
    delete lookup;
    return LookupResult::kUnknown;
  }
  std::strcpy(lookup->host, host);
  std::strcpy(lookup->service, service);
  lookup->hints = hints;
  lookup->hints.ai_flags = AI_NUMERICSERV;
  lookup->request.ar_name = lookup->host;
  lookup->request.ar_service = lookup->service;
  lookup->request.ar_request = &lookup->hints;
  gaicb* list[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    delete lookup;
    return LookupResult::kUnknown;
  }
  const int64_t end = MonotonicMs() + timeout_ms;
  int state;
  while ((state = gai_error(&lookup->request)) == EAI_INPROGRESS) {
    const int64_t left = end - MonotonicMs();
    if (left <= 0) break;
    const timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
    gai_suspend(list, 1, &wait);  // ends early on a signal or when done: looked at again above
  }
  if (state == EAI_INPROGRESS) {
    if (gai_cancel(&lookup->request) == EAI_CANCELED) {
      Free(lookup);
    } else {
      Abandon(lookup);
    }
    return LookupResult::kTimedOut;
  }
  if (state == 0) *count = TakeAddresses(lookup->request.ar_result, addresses, max);
  Free(lookup);
  return *count > 0 ? LookupResult::kFound : LookupResult::kUnknown;
}

// A non-blocking connect waited for with poll, so that a server that does not answer costs at
// most timeout_ms; the socket stays non-blocking, and every wait afterwards is a poll.
ConnectResult PosixSocket::Connect(const NetAddress& address, uint32_t timeout_ms) {
  Close();
  const sockaddr* to = reinterpret_cast<const sockaddr*>(address.bytes);
  {
    DescriptorWindow window;  // closed in a child of fork(), whenever it comes
    fd_ = socket(to->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    HoldDescriptor(fd_, &fd_);
  }
  if (fd_ < 0) return ConnectResult::kFailed;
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

// The connection is ended before the descriptor goes: a copy that some other process still holds
// (a child of fork() in its first instructions) cannot keep it up.
// Linux counts the probes too (TCP_KEEPCNT): three without answer end the connection.
void PosixSocket::KeepAlive(uint32_t idle_s, uint32_t interval_s) {
  if (fd_ < 0) return;
  const int on = 1;
  setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
#if defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
  const int idle = static_cast<int>(idle_s);
  const int interval = static_cast<int>(interval_s);
  const int probes = 3;
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes));
#else
  (void)idle_s;
  (void)interval_s;
#endif
}

void PosixSocket::Close() {
  if (fd_ < 0) return;
  shutdown(fd_, SHUT_RDWR);
  DescriptorWindow window;
  ReleaseDescriptor(fd_);
  close(fd_);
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
