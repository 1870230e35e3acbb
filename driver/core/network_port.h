// A serial port carried over TCP to a serial device server: raw (the frame bytes as they are) or
// Telnet with the COM port control option (RFC 2217), which also carries the line settings, the
// CTS flow switch and the purges to the server's real port. It stands behind the same SerialPort
// interface as a local port, so SERIAL keeps its rules, tests and codes for both.
//
// Open connects, Close disconnects. A connection lost mid-exchange fails the write or the read,
// as a device that vanishes does. All buffers are members: nothing is allocated per command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/port_map.h"
#include "platform/platform.h"

namespace tamrisk {

// How long a connection attempt may take before the port counts as not there.
constexpr uint32_t kConnectTimeoutMs = 3000;
// The pause before connecting again to a Telnet server that said its port is busy.
constexpr uint32_t kRetryMs = 10;

class NetworkPort : public SerialPort {
 public:
  // socket: the connection to use; null means the active platform's.
  explicit NetworkPort(StreamSocket* socket = nullptr) : socket_(socket) {}

  // Takes the server's address for the following opens, looking a host name up once here rather
  // than at every command. False when the target is no network target or names no address.
  bool Configure(const PortTarget& target);

  // Connects to the configured server; the device text is not used.
  bool Open(const char* device) override;
  void Close() override;
  bool GetSettings(LineSettings* settings) override;
  bool SetSettings(const LineSettings& settings) override;
  bool SetTimeouts(const PortTimeouts& timeouts) override;
  bool PurgeReceive() override;
  bool PurgeTransmit() override;
  bool QueryStatus(PortStatus* status) override;
  bool Write(const void* data, uint32_t count, uint32_t* written) override;
  bool Read(void* data, uint32_t count, uint32_t* received) override;
  bool WaitForInput(uint32_t max_ms) override;

  ConnectResult last_connect() const { return last_connect_; }

 private:
  // Telnet receive states.
  enum class RxState : uint8_t { kData, kIac, kOption, kSub, kSubIac };

  StreamSocket* Socket() const;
  bool Rfc2217() const { return kind_ == PortKind::kRfc2217; }
  // Takes what the connection holds within wait_ms into the receive buffer; false when lost.
  bool Fill(uint32_t wait_ms);
  void Decode(const uint8_t* raw, uint32_t count);
  void Answer(uint8_t verb, uint8_t option);
  void QueueControl(const uint8_t* bytes, size_t count);
  void QueueComPort(uint8_t command, const uint8_t* value, size_t count);
  bool Flush();
  enum class ClaimResult { kClaimed, kHungUp, kSilent };
  ClaimResult ClaimServerPort(uint64_t end);
  void QueueLineSettings(const LineSettings& settings, bool all);
  void Reset();

  StreamSocket* socket_;
  PortKind kind_ = PortKind::kRawTcp;
  NetAddress address_{};
  bool configured_ = false;
  bool open_ = false;
  bool lost_ = false;  // the far end closed or the connection broke
  ConnectResult last_connect_ = ConnectResult::kConnected;
  LineSettings settings_{};
  bool settings_sent_ = false;
  PortTimeouts timeouts_{};

  RxState rx_state_ = RxState::kData;
  uint8_t rx_verb_ = 0;
  uint8_t rx_sub_[2] = {};  // the option and command of the subnegotiation being read
  uint8_t rx_sub_len_ = 0;
  bool port_claimed_ = false;  // the server has answered a COM port command
  uint8_t rx_[4096] = {};  // received data, Telnet commands taken out
  uint32_t rx_start_ = 0;
  uint32_t rx_end_ = 0;
  uint8_t raw_[4096] = {};  // one receive as it came
  uint8_t control_[256] = {};  // Telnet commands waiting to go out ahead of the next data
  size_t control_len_ = 0;
  static constexpr uint32_t kMaxWrite = 4106;  // the channel's write limit
  uint8_t tx_[2 * kMaxWrite + sizeof(control_)] = {};  // commands and data of one write, 255 doubled
};

// The driver's one network port.
NetworkPort& DriverNetworkPort();

}  // namespace tamrisk
