// A serial port carried over TCP to a serial device server: raw (the frame bytes as they are) or
// Telnet with the COM port control option (RFC 2217), which also carries the line settings, the
// CTS flow switch and the purges to the server's real port. It stands behind the same SerialPort
// interface as a local port, so SERIAL keeps its rules, tests and codes for both.
//
// Open connects, Close disconnects; a held port ("?hold") connects at the first open and keeps the
// connection until Release. A connection lost mid-exchange fails the write or the read, as a
// device that vanishes does. No wait lasts past the connect limit or the read's own time, whatever
// the server does. All buffers are members: nothing is allocated per command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/port_map.h"
#include "platform/platform.h"

namespace tamrisk {

// How long connecting may take, tries again included, and within it the frame's send, before the
// port counts as not there. Looking the server's name up at the driver's open has as long again.
constexpr uint32_t kConnectTimeoutMs = 3000;
// A held connection is probed by the system after this many seconds without traffic, then every
// kKeepAliveIntervalS, and ends after a few probes without answer.
constexpr uint32_t kKeepAliveIdleS = 10;
constexpr uint32_t kKeepAliveIntervalS = 3;
// The pauses before connecting again to a Telnet server that said its port is busy: the first,
// doubled at every try up to the last.
constexpr uint32_t kRetryMs = 10;
constexpr uint32_t kMaxRetryMs = 200;
// Raw TCP: how long the driver's open gives a server to refuse a terminal (text, then hang-up).
constexpr uint32_t kRefusalWaitMs = 30;
// Raw TCP: how long a command waits, after a reply of the length asked for, for a hang-up that
// makes it a refusal: no more than a look, so that every exchange does not pay for the rare
// refusal. More bytes than asked for (no printer's answer) wait kRefusalWaitMs.
constexpr uint32_t kHangUpWaitMs = 0;

class NetworkPort : public SerialPort {
 public:
  // socket: the connection to use; null means the active platform's.
  explicit NetworkPort(StreamSocket* socket = nullptr) : socket_(socket) {}

  // Takes the server's addresses for the following opens, looking a host name up once here rather
  // than at every command, within the connect limit; ends a held connection. False when the target
  // is no network target or names no address (last_lookup tells whether the lookup had no answer
  // in time).
  bool Configure(const PortTarget& target);
  // Ends a held connection (the driver's close).
  void Release();

  // Connects to the configured server, or takes up the held connection; the device text is not
  // used.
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
  // A held connection goes at the close: the next command connects afresh, as without "?hold".
  void ExchangeFailed() override;

  ConnectResult last_connect() const { return last_connect_; }
  LookupResult last_lookup() const { return last_lookup_; }
  // Connections made since Configure (each try counts).
  uint32_t connections() const { return connections_; }

 private:
  // Telnet receive states.
  enum class RxState : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  enum class ClaimResult { kClaimed, kHungUp, kRefused, kSilent };

  StreamSocket* Socket() const;
  bool Rfc2217() const { return kind_ == PortKind::kRfc2217; }
  // Connects (each address in turn, trying again while a server's port is busy) by end.
  bool Connect(uint64_t end);
  // One try; *busy when the server took the connection but refused the port to this terminal.
  bool ConnectOnce(uint64_t end, bool* busy);
  // One connection to one of the addresses, each given its share of the time left before end,
  // the address that worked last first.
  bool ConnectToAnAddress(uint64_t end);
  bool Rejoin();
  bool SendFrame(const uint8_t* bytes, uint32_t count, uint32_t* sent, size_t* length);
  // Raw TCP: true when the server hangs up within wait_ms (with or without text first).
  bool HangsUpWithin(uint32_t wait_ms);
  // Takes what the connection holds within wait_ms into the receive buffer; false when lost.
  bool Fill(uint32_t wait_ms);
  void Decode(const uint8_t* raw, uint32_t count);
  void Answer(uint8_t verb, uint8_t option);
  // Commands the exchange needs: false when they cannot be queued.
  bool QueueControl(const uint8_t* bytes, size_t count);
  // Answers to the server: dropped when the queue holds many already, so that a server flooding
  // requests neither fills the queue nor holds the commands back.
  void QueueAnswer(const uint8_t* bytes, size_t count);
  bool QueueComPort(uint8_t command, const uint8_t* value, size_t count);
  // Sends what is queued within wait_ms; what does not go stays queued, in order. False when lost.
  bool Flush(uint32_t wait_ms);
  // Time left before end, for a wait.
  uint32_t Left(uint64_t end) const;
  ClaimResult ClaimServerPort(uint64_t end);
  bool QueueLineSettings(const LineSettings& settings, bool all);
  void Reset();
  void Disconnect();

  StreamSocket* socket_;
  PortKind kind_ = PortKind::kRawTcp;
  NetAddress addresses_[kMaxAddresses] = {};
  uint32_t address_count_ = 0;
  uint32_t preferred_ = 0;  // the address that took the last connection
  LookupResult last_lookup_ = LookupResult::kFound;
  bool configured_ = false;
  bool hold_ = false;
  bool connected_ = false;  // a connection is up (between commands too, when held)
  bool open_ = false;       // a command has the port
  bool lost_ = false;       // the far end closed or the connection broke
  bool failed_ = false;     // an exchange failed since the open: a held connection goes at close
  bool first_open_ = true;  // the driver's own open, the first since Configure
  uint32_t connections_ = 0;
  ConnectResult last_connect_ = ConnectResult::kConnected;
  uint64_t send_end_ = 0;  // the frame's send must be done by then: the command's connect limit
  LineSettings settings_{};
  bool settings_sent_ = false;
  PortTimeouts timeouts_{};
  bool rejoined_ = false;  // this command has made the held connection again already
  bool purge_receive_ = false;  // purges asked for by the command, for a held connection made again
  bool purge_transmit_ = false;

  RxState rx_state_ = RxState::kData;
  uint8_t rx_verb_ = 0;
  uint8_t rx_sub_[2] = {};  // the option and command of the subnegotiation being read
  uint8_t rx_sub_len_ = 0;
  bool port_claimed_ = false;   // the server has answered a COM port command
  bool port_refused_ = false;   // the server refused the COM port option
  uint32_t rx_data_seen_ = 0;   // data bytes decoded, kept or not
  uint8_t rx_[4096] = {};  // received data, Telnet commands taken out
  uint32_t rx_start_ = 0;
  uint32_t rx_end_ = 0;
  uint8_t raw_[4096] = {};  // one receive as it came
  static constexpr size_t kAnswerRoom = 128;  // answers queue only while fewer bytes wait
  uint8_t control_[256] = {};  // Telnet commands waiting to go out ahead of the next data
  size_t control_len_ = 0;
  static constexpr uint32_t kMaxWrite = 4106;  // the channel's write limit
  uint8_t tx_[2 * kMaxWrite + sizeof(control_)] = {};  // commands and data of one write, 255 doubled
};

// The driver's one network port.
NetworkPort& DriverNetworkPort();

}  // namespace tamrisk
