// A serial port carried over TCP to a serial device server: raw (the frame bytes as they are) or
// Telnet with the COM port control option (RFC 2217), which also carries the line settings, the
// CTS flow switch and the purges to the server's real port. It stands behind the same SerialPort
// interface as a local port, so SERIAL keeps its rules, tests and codes for both.
//
// Open connects, Close disconnects; a held port ("?hold") connects at the first open and keeps the
// connection until Release. A connection lost mid-exchange fails the write or the read, as a
// device that vanishes does. No wait lasts past the connect limit or the read's own time, whatever
// the server does. All buffers are members: nothing is allocated per command.
//
// The connection itself (addresses, tries, the held connection) is ServerConnection's, the Telnet
// bytes TelnetClient's, and when a read ends ReadDeadline's, as for the POSIX serial port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/port_entry.h"
#include "net/server_connection.h"
#include "net/telnet_client.h"
#include "platform/platform.h"

namespace tamrisk {

// Raw TCP: how long the driver's open gives a server to refuse a terminal (text, then hang-up).
constexpr uint32_t kRefusalWaitMs = 30;
// Raw TCP: how long the open waits for the hang-up of a server that has shown it is refusing (it
// spoke before any frame went, which no printer does, or it turned this open away already), so
// that a busy server's refusal is not taken for a printer on a loaded machine.
constexpr uint32_t kRefusalEndMs = 250;
// Raw TCP: how long a command waits, after a reply of the length asked for, for a hang-up that
// makes it a refusal: no more than a look, so that every exchange does not pay for the rare
// refusal. More bytes than asked for (no printer's answer) wait kRefusalWaitMs.
constexpr uint32_t kHangUpWaitMs = 0;

class NetworkPort : public SerialPort {
 public:
  // socket: the connection to use; null means the active platform's.
  explicit NetworkPort(StreamSocket* socket = nullptr) : connection_(socket) {}

  // Takes the server's addresses for the following opens (ServerConnection::Configure); ends a
  // held connection. False when the target is no network target or names no address.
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

  ConnectResult last_connect() const { return connection_.last_connect(); }
  LookupResult last_lookup() const { return connection_.last_lookup(); }
  // Connections made since Configure (each try counts).
  uint32_t connections() const { return connection_.connections(); }

 private:
  enum class ClaimResult { kClaimed, kHungUp, kRefused, kSilent };

  bool Rfc2217() const { return kind_ == PortKind::kRfc2217; }
  // Connects by end (ServerConnection::Connect) and makes the connection the driver's.
  bool Connect(uint64_t end);
  // The new connection is the driver's: *busy when the server took it but refused the port to
  // this terminal for now.
  bool Claim(uint64_t end, bool* busy);
  ClaimResult ClaimServerPort(uint64_t end);
  bool Rejoin();
  bool SendFrame(const uint8_t* bytes, uint32_t count, uint32_t* sent, size_t* length);
  // Raw TCP: true when the server hangs up within wait_ms (with or without text first).
  bool HangsUpWithin(uint32_t wait_ms);
  // Raw TCP: whether a server turns a new connection away (text, then a hang-up).
  // Waits no longer than end allows.
  bool RefusedAtClaim(uint64_t end);
  // Takes what the connection holds within wait_ms into the receive buffer; false when lost.
  bool Fill(uint32_t wait_ms);
  // Sends the queued Telnet commands within wait_ms; what does not go stays queued, in order.
  // False when lost.
  bool Flush(uint32_t wait_ms);
  void Reset();
  void Disconnect();

  ServerConnection connection_;
  TelnetClient telnet_;
  PortKind kind_ = PortKind::kRawTcp;
  bool open_ = false;       // a command has the port
  bool failed_ = false;     // an exchange failed since the open: a held connection goes at close
  bool first_open_ = true;  // the driver's own open, the first since Configure
  uint32_t refusals_ = 0;   // connections the server turned away during this connect
  uint64_t send_end_ = 0;   // the frame's send must be done by then: the command's connect limit
  LineSettings settings_{};
  bool settings_sent_ = false;
  PortTimeouts timeouts_{};
  bool rejoined_ = false;       // this command has made the held connection again already
  bool purge_receive_ = false;  // purges asked for by the command, for a held connection made again
  bool purge_transmit_ = false;

  uint32_t rx_data_seen_ = 0;  // data bytes decoded, kept or not
  uint8_t rx_[4096] = {};      // received data, Telnet commands taken out
  uint32_t rx_start_ = 0;
  uint32_t rx_end_ = 0;
  uint8_t raw_[4096] = {};                     // one receive as it came
  static constexpr uint32_t kMaxWrite = 4106;  // the channel's write limit
  // Commands and data of one write, 255 doubled.
  uint8_t tx_[TelnetClient::kQueueSize + 2 * kMaxWrite] = {};
};

// The driver's one network port.
NetworkPort& DriverNetworkPort();

}  // namespace tamrisk
