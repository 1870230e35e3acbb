// The printer's line as a TCP port, as a serial device server offers a printer: each accepted
// connection is the terminal on the line, one at a time. Raw (the bytes as they are) or Telnet
// with the COM port control option (RFC 2217), which acknowledges the line settings, the flow
// control and the purges a terminal sends, and escapes byte 255. The Telnet bytes are the
// driver's codec (driver/net/telnet_codec.h); what this server agrees to is its own.
//
// A second connection while one is served gets kBusyText and is hung up, as a device server
// answers. When the terminal disconnects, the next connection takes the line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "line/line.h"
#include "net/telnet_codec.h"
#include "os/net_socket.h"

namespace ecfsim {

struct ListenOptions {
  std::string host = "127.0.0.1";
  int port = -1;         // -1: no TCP line (the pseudo-terminal); 0: a free port
  bool any = false;      // may listen on an address other than a loopback one
  bool rfc2217 = false;  // Telnet with the COM port option instead of raw bytes
};

// "[HOST:]PORT": "4001", "127.0.0.1:4001", "localhost:4001", "[::1]:4001". False when it does not
// parse or the port is out of 0..65535.
bool ParseListenAddress(const std::string& text, std::string* host, int* port);

class TcpLine : public Line {
 public:
  static constexpr char kBusyText[] = "Port already in use\r\n";

  TcpLine() = default;
  ~TcpLine() override;
  TcpLine(const TcpLine&) = delete;
  TcpLine& operator=(const TcpLine&) = delete;

  // Starts listening. False with a reason in *error, among them an address that is not a
  // loopback one without options.any.
  bool Open(const ListenOptions& options, std::string* error);
  void Close() override;
  // The port map entry that reaches this line: tcp://127.0.0.1:4001 or rfc2217://127.0.0.1:4001.
  std::string Where() const override { return where_; }

  int ReadByte(int timeout_ms) override;
  bool Write(const std::string& bytes, const std::atomic<bool>& stop) override;

 private:
  // Reads what the terminal sent into in_; false when it hung up.
  bool Receive();
  // Turns a second terminal away: the busy text and the end of the stream once it has spoken
  // (or after a while), then the connection is let go once it has hung up.
  void Refuse(net::Handle connection, const std::string& peer);
  void TendRefused(bool close_all);
  void TakeTerminal(net::Handle connection, const std::string& peer);
  void DropTerminal();
  // Telnet: one byte of the stream from the terminal.
  void Decode(uint8_t b);
  void Negotiate(uint8_t verb, uint8_t option);
  void ComPortCommand(const tamrisk::telnet::ComPortMessage& message);
  bool SetLine(uint8_t command, std::string* value);
  bool LineUsable() const;
  // Sends control bytes at once, waiting briefly if the connection is full.
  bool SendAll(const std::string& bytes, const std::atomic<bool>* stop);

  bool rfc2217_ = false;
  std::string where_;
  net::Handle listener_ = net::kNoSocket;
  net::Handle terminal_ = net::kNoSocket;
  std::string terminal_peer_;  // where the terminal on the line connects from
  struct Refused {
    net::Handle connection;
    bool answered;
    std::chrono::steady_clock::time_point until;
  };
  std::vector<Refused> refused_;
  std::string in_;  // data from the terminal, Telnet commands taken out
  size_t next_ = 0;

  // Telnet receive state and the line the terminal set.
  tamrisk::telnet::Decoder decoder_;
  uint32_t baud_ = 9600;
  uint8_t data_size_ = 8;
  uint8_t parity_ = 1;     // NONE
  uint8_t stop_size_ = 1;  // 1 bit
  uint8_t control_ = 1;    // no flow control
};

}  // namespace ecfsim
