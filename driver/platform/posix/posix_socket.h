// The network link's TCP connection over POSIX sockets.
#pragma once

#include "platform/platform.h"

namespace tamrisk {

class PosixSocket : public StreamSocket {
 public:
  PosixSocket() = default;
  ~PosixSocket() override;
  // Copying and assignment are deleted, so no two objects ever hold the same descriptor in fd_.
  PosixSocket(const PosixSocket&) = delete;
  PosixSocket& operator=(const PosixSocket&) = delete;

  LookupResult Resolve(const char* host, uint16_t port, uint32_t timeout_ms, NetAddress* addresses,
                       uint32_t max, uint32_t* count) override;
  ConnectResult Connect(const NetAddress& address, uint32_t timeout_ms) override;
  void KeepAlive(uint32_t idle_s, uint32_t interval_s) override;
  void Close() override;
  bool Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms) override;
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override;
  uint64_t NowMs() override;

 private:
  // The socket descriptor; -1 means no connection is held, which is the state a
  // default-constructed object starts in.
  int fd_ = -1;
};

}  // namespace tamrisk
