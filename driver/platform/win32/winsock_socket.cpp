// The network link's TCP connection over Winsock 2 (ws2_32, as on Windows XP: select rather than
// WSAPoll, getaddrinfo, GetTickCount).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace tamrisk {

namespace {

ConnectResult ResultOfError(int error) {
  switch (error) {
    case WSAECONNREFUSED: return ConnectResult::kRefused;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN:
    case WSAENETDOWN:
    case WSAEADDRNOTAVAIL: return ConnectResult::kUnreachable;
    case WSAETIMEDOUT: return ConnectResult::kTimedOut;
    default: return ConnectResult::kFailed;
  }
}

timeval Interval(uint32_t ms) {
  timeval t;
  t.tv_sec = static_cast<long>(ms / 1000);
  t.tv_usec = static_cast<long>(ms % 1000) * 1000;
  return t;
}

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

// One name lookup on a thread of its own, shared by the caller and the thread: whichever lets go
// last frees it, so that a caller that stops waiting leaves the thread its memory. Nothing of the
// C run-time library is used on the thread.
struct Lookup {
  volatile LONG holders;
  HANDLE done;     // set once the lookup has ended
  HMODULE module;  // this DLL, held loaded while the thread runs in it
  char host[256];
  char service[8];
  NetAddress addresses[kMaxAddresses];
  uint32_t count;
};

void LetGo(Lookup* lookup) {
  if (InterlockedDecrement(&lookup->holders) != 0) return;
  CloseHandle(lookup->done);
  HeapFree(GetProcessHeap(), 0, lookup);
}

DWORD WINAPI LookUp(LPVOID parameter) {
  Lookup* lookup = static_cast<Lookup*>(parameter);
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(lookup->host, lookup->service, &hints, &found) == 0) {
    lookup->count = TakeAddresses(found, lookup->addresses, kMaxAddresses);
    freeaddrinfo(found);
  }
  SetEvent(lookup->done);
  const HMODULE module = lookup->module;
  LetGo(lookup);
  // The caller may have let the DLL go meanwhile: the thread's own hold on it ends only as the
  // thread ends, outside the DLL's code.
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

class WinsockSocket : public StreamSocket {
 public:
  // A numeric address is read at once. A name is looked up on a thread of its own, which this call
  // waits for at most timeout_ms: getaddrinfo itself has no limit, and a name server that never
  // answers would hold the driver's open for the resolver's own (some 10 s or more). A lookup
  // that outlasts the wait ends on its own; the thread holds the DLL loaded until then. Works
  // alike on every Windows from XP on.
  LookupResult Resolve(const char* host, uint16_t port, uint32_t timeout_ms, NetAddress* addresses,
                       uint32_t max, uint32_t* count) override {
    *count = 0;
    if (!Started() || host == nullptr) return LookupResult::kUnknown;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    char service[8];
    std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
    addrinfo* found = nullptr;
    if (getaddrinfo(host, service, &hints, &found) == 0) {
      *count = TakeAddresses(found, addresses, max);
      freeaddrinfo(found);
      return *count > 0 ? LookupResult::kFound : LookupResult::kUnknown;
    }
    Lookup* lookup = StartLookup(host, service);
    if (lookup == nullptr) return LookupResult::kUnknown;
    LookupResult result = LookupResult::kTimedOut;
    if (WaitForSingleObject(lookup->done, timeout_ms) == WAIT_OBJECT_0) {
      const uint32_t n = lookup->count < max ? lookup->count : max;
      std::memcpy(addresses, lookup->addresses, n * sizeof(NetAddress));
      *count = n;
      result = n > 0 ? LookupResult::kFound : LookupResult::kUnknown;
    }
    LetGo(lookup);
    return result;
  }

  // A non-blocking connect waited for with select, so that a server that does not answer costs
  // at most timeout_ms; the socket stays non-blocking and every later wait is a select.
  ConnectResult Connect(const NetAddress& address, uint32_t timeout_ms) override {
    Close();
    if (!Started()) return ConnectResult::kFailed;
    const sockaddr* to = reinterpret_cast<const sockaddr*>(address.bytes);
    socket_ = socket(to->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return ConnectResult::kFailed;
    u_long non_blocking = 1;
    ioctlsocket(socket_, FIONBIO, &non_blocking);
    // Each frame is one send: out at once, with no waiting to gather more.
    const BOOL on = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    ConnectResult result = ConnectResult::kConnected;
    if (connect(socket_, to, static_cast<int>(address.length)) != 0) {
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) {
        result = ResultOfError(error);
      } else {
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket_, &writable);
        FD_SET(socket_, &failed);
        timeval wait = Interval(timeout_ms);
        const int ready = select(0, nullptr, &writable, &failed, &wait);
        int so_error = 0;
        int length = sizeof(so_error);
        if (ready == 0) {
          result = ConnectResult::kTimedOut;
        } else if (ready < 0) {
          result = ConnectResult::kFailed;
        } else if (FD_ISSET(socket_, &failed)) {
          getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &length);
          result = ResultOfError(so_error);
        }
      }
    }
    if (result != ConnectResult::kConnected) Close();
    return result;
  }

  void Close() override {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

  // The probes' times; Windows sends its own number of probes (10 since Vista, 5 before).
  void KeepAlive(uint32_t idle_s, uint32_t interval_s) override {
    if (socket_ == INVALID_SOCKET) return;
    const BOOL on = TRUE;
    setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof(on));
    tcp_keepalive times;
    times.onoff = 1;
    times.keepalivetime = idle_s * 1000u;
    times.keepaliveinterval = interval_s * 1000u;
    DWORD returned = 0;
    WSAIoctl(socket_, SIO_KEEPALIVE_VALS, &times, sizeof(times), nullptr, 0, &returned, nullptr,
             nullptr);
  }

  bool Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms) override {
    const char* bytes = static_cast<const char*>(data);
    uint32_t done = 0;
    const uint64_t end = NowMs() + wait_ms;
    bool ok = socket_ != INVALID_SOCKET;
    while (ok && done < count) {
      const int n = send(socket_, bytes + done, static_cast<int>(count - done), 0);
      if (n > 0) {
        done += static_cast<uint32_t>(n);
      } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
        // The far end does not read: wait for room only as long as the caller allows.
        const uint64_t now = NowMs();
        if (now >= end) break;
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(socket_, &writable);
        timeval wait = Interval(static_cast<uint32_t>(end - now));
        if (select(0, nullptr, &writable, nullptr, &wait) < 0) ok = false;
      } else {
        ok = false;
      }
    }
    *sent = done;
    return ok;
  }

  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override {
    *got = 0;
    if (socket_ == INVALID_SOCKET) return false;
    if (count == 0) return true;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval wait = Interval(wait_ms);
    const int ready = select(0, &readable, nullptr, nullptr, &wait);
    if (ready < 0) return false;
    if (ready == 0) return true;
    const int n = recv(socket_, static_cast<char*>(data), static_cast<int>(count), 0);
    if (n > 0) {
      *got = static_cast<uint32_t>(n);
      return true;
    }
    // Readable and nothing came (a spurious wake-up) is no loss; 0 bytes or an error is.
    return n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
  }

  // GetTickCount wraps after 49.7 days; XP lacks GetTickCount64, so the wraps are counted here.
  uint64_t NowMs() override {
    const DWORD now = GetTickCount();
    if (now < last_tick_) ++wraps_;
    last_tick_ = now;
    return (static_cast<uint64_t>(wraps_) << 32) | now;
  }

 private:
  // Winsock is started at the first use and left running for the life of the process.
  bool Started() {
    if (!started_) {
      WSADATA data;
      started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    return started_;
  }

  // A lookup handed to a thread that holds this DLL loaded while it runs; null when no thread
  // could be had.
  static Lookup* StartLookup(const char* host, const char* service) {
    if (std::strlen(host) >= sizeof(Lookup::host)) return nullptr;
    Lookup* lookup =
        static_cast<Lookup*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Lookup)));
    if (lookup == nullptr) return nullptr;
    std::strcpy(lookup->host, host);
    std::strcpy(lookup->service, service);
    lookup->holders = 2;
    lookup->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const BOOL held = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                         reinterpret_cast<LPCSTR>(&LookUp), &lookup->module);
    HANDLE thread = lookup->done != nullptr && held
                        ? CreateThread(nullptr, 0, LookUp, lookup, 0, nullptr)
                        : nullptr;
    if (thread == nullptr) {
      if (held) FreeLibrary(lookup->module);
      if (lookup->done != nullptr) CloseHandle(lookup->done);
      HeapFree(GetProcessHeap(), 0, lookup);
      return nullptr;
    }
    CloseHandle(thread);
    return lookup;
  }

  SOCKET socket_ = INVALID_SOCKET;
  bool started_ = false;
  DWORD last_tick_ = 0;
  uint32_t wraps_ = 0;
};

}  // namespace

// Never destroyed, like the other platform objects.
StreamSocket* Win32StreamSocket() {
  static WinsockSocket* socket = new WinsockSocket;
  return socket;
}

}  // namespace tamrisk
