#include "net/server_connection.h"

namespace tamrisk {

StreamSocket* ServerConnection::Socket() const {
  return socket_ != nullptr ? socket_ : ActivePlatform().socket;
}

uint32_t ServerConnection::Left(uint64_t end) {
  const uint64_t now = NowMs();
  return now >= end ? 0 : static_cast<uint32_t>(end - now);
}

bool ServerConnection::Configure(const PortTarget& target) {
  Close();
  configured_ = false;
  connections_ = 0;
  if (target.kind == PortKind::kDevice || Socket() == nullptr) return false;
  hold_ = target.hold;
  preferred_ = 0;
  address_count_ = 0;
  last_lookup_ = Socket()->Resolve(target.host, target.port, kConnectTimeoutMs, addresses_,
                                   kMaxAddresses, &address_count_);
  if (last_lookup_ != LookupResult::kFound || address_count_ > kMaxAddresses) address_count_ = 0;
  configured_ = address_count_ > 0;
  return configured_;
}

void ServerConnection::Close() {
  if (connected_) Socket()->Close();
  connected_ = false;
  lost_ = false;
}

// Every address gets a share of the time left: an address that never answers (an IPv6 address
// whose packets a network drops, say) must not use up the whole limit before the next one, which
// may answer at once, is tried. A refusal or an unreachable network ends an address's try at once
// and leaves its share to the others. The address that took the last connection goes first, so
// that a command does not pay again for an address that did not answer before.
bool ServerConnection::ConnectToAnAddress(uint64_t end) {
  StreamSocket* socket = Socket();
  lost_ = false;
  last_connect_ = ConnectResult::kTimedOut;
  for (uint32_t n = 0; n < address_count_; ++n) {
    const uint32_t i = (preferred_ + n) % address_count_;
    const uint32_t left = Left(end);
    if (left == 0) break;
    ++connections_;
    last_connect_ = socket->Connect(addresses_[i], left / (address_count_ - n));
    if (last_connect_ == ConnectResult::kConnected) {
      preferred_ = i;
      connected_ = true;
      if (hold_) socket->KeepAlive(kKeepAliveIdleS, kKeepAliveIntervalS);
      return true;
    }
  }
  return false;
}

// A server still letting a connection go (the driver's own, closed a moment ago) or serving
// another terminal refuses for a while: try again, less and less often, up to the connect limit.
// Anything else fails at once.
bool ServerConnection::PauseBeforeRetry(uint64_t end, bool busy, uint32_t* pause) {
  if (connected_) {
    Close();
    last_connect_ = ConnectResult::kRefused;
  }
  Clock* clock = ActivePlatform().clock;
  if (!busy || Left(end) <= *pause || clock == nullptr) return false;
  clock->SleepMs(*pause);
  *pause = *pause * 2 < kMaxRetryMs ? *pause * 2 : kMaxRetryMs;
  return true;
}

bool ServerConnection::Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms) {
  if (Socket()->Send(data, count, sent, wait_ms)) return true;
  lost_ = true;
  return false;
}

bool ServerConnection::Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) {
  if (Socket()->Receive(data, count, got, wait_ms)) return true;
  lost_ = true;
  return false;
}

}  // namespace tamrisk
