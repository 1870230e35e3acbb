// The connection to a serial device server: the server's addresses, looked up once; connecting to
// one of them within a limit, the one that worked last first; trying again, less and less often,
// while the server says its port is busy; a held connection kept up between commands and probed
// by the system while idle; and sends and receives that remember a connection lost. What travels
// on it, and when a connection counts as the driver's, is the network port's business.
#pragma once

#include <cstdint>

#include "net/port_entry.h"
#include "platform/platform.h"

namespace tamrisk {

// How long connecting may take, tries again included, and within it the frame's send, before the
// port counts as not there. Looking the server's name up at the driver's open has as long again.
constexpr uint32_t kConnectTimeoutMs = 3000;
// A held connection is probed by the system after this many seconds without traffic, then every
// kKeepAliveIntervalS, and ends after a few probes without answer.
constexpr uint32_t kKeepAliveIdleS = 10;
constexpr uint32_t kKeepAliveIntervalS = 3;
// The pauses before connecting again to a server that said its port is busy: the first, doubled
// at every try up to the last.
constexpr uint32_t kRetryMs = 10;
constexpr uint32_t kMaxRetryMs = 200;

class ServerConnection {
 public:
  // socket: the connection to use; null means the active platform's.
  explicit ServerConnection(StreamSocket* socket) : socket_(socket) {}

  // Takes the server's addresses for the following connections, looking a host name up once here
  // rather than at every command, within the connect limit. False when the target is no network
  // target or names no address (last_lookup tells whether the lookup had no answer in time).
  bool Configure(const PortTarget& target);

  // Connects by end and has claim(&busy) make the connection the driver's. A claim that fails
  // with busy set (the server serves another terminal, or is still letting the driver's last
  // connection go) ends the connection and tries again after a pause, within end; any other
  // failure ends it at once.
  template <typename Claim>
  bool Connect(uint64_t end, Claim claim);
  // Ends the connection, if any; a lost one is forgotten.
  void Close();

  // Sends what the connection takes within wait_ms; false, and the connection lost, on failure.
  bool Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms);
  // Waits up to wait_ms for bytes and takes those there, up to count; false, and the connection
  // lost, when the far end closed it or it broke.
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms);
  void MarkLost() { lost_ = true; }

  uint64_t NowMs() { return Socket()->NowMs(); }
  // Time left before end, for a wait.
  uint32_t Left(uint64_t end);

  // Configured, and a socket to connect with.
  bool ready() const { return configured_ && Socket() != nullptr; }
  bool hold() const { return hold_; }
  bool connected() const { return connected_; }
  bool lost() const { return lost_; }
  ConnectResult last_connect() const { return last_connect_; }
  LookupResult last_lookup() const { return last_lookup_; }
  // Connections made since Configure (each try counts).
  uint32_t connections() const { return connections_; }

 private:
  StreamSocket* Socket() const;
  // One connection to one of the addresses, each given its share of the time left before end,
  // the address that worked last first.
  bool ConnectToAnAddress(uint64_t end);
  // Ends a connection that its claim refused; false when no try may follow (not busy, or no time
  // for the pause before it), else pauses for *pause and doubles it.
  bool PauseBeforeRetry(uint64_t end, bool busy, uint32_t* pause);

  StreamSocket* socket_;
  NetAddress addresses_[kMaxAddresses] = {};
  uint32_t address_count_ = 0;
  uint32_t preferred_ = 0;  // the address that took the last connection
  LookupResult last_lookup_ = LookupResult::kFound;
  ConnectResult last_connect_ = ConnectResult::kConnected;
  uint32_t connections_ = 0;
  bool configured_ = false;
  bool hold_ = false;
  bool connected_ = false;  // a connection is up (between commands too, when held)
  bool lost_ = false;       // the far end closed or the connection broke
};

template <typename Claim>
bool ServerConnection::Connect(uint64_t end, Claim claim) {
  uint32_t pause = kRetryMs;
  // Bounded by tries too: each try takes some time, yet no loop may rest on a clock alone.
  for (uint32_t attempt = 0; attempt < kConnectTimeoutMs / kRetryMs; ++attempt) {
    bool busy = false;
    if (ConnectToAnAddress(end)) {
      if (claim(&busy)) return true;
    }
    if (!PauseBeforeRetry(end, busy, &pause)) return false;
  }
  return false;
}

}  // namespace tamrisk
