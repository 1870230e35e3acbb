// The driver's side of Telnet with the COM port control option (RFC 2217), on the shared codec:
// what it asks for on connecting (binary mode both ways and the COM port option), the line
// settings and purges it sends, what it answers to the server's offers, and which received bytes
// are the printer's. Bytes in, bytes out: the network port moves them over the connection.
//
// Commands wait in a small queue and go out with the next data, without waiting for the answers:
// a server reads the stream in order, and one round trip less per command is what keeps the link
// as fast as a bare exchange.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/telnet_codec.h"
#include "platform/platform.h"

namespace tamrisk {

class TelnetClient {
 public:
  // The queue's size: every command an exchange sends, with room to spare.
  static constexpr size_t kQueueSize = 256;

  // A new connection: nothing queued, nothing half read, the port not yet the driver's.
  void Reset();

  // Binary mode both ways and the COM port option, asked for at once on connecting. False when
  // the queue cannot take it (so for the others).
  bool QueueGreeting();
  // The settings that differ from before, or all of them, as COM port commands.
  bool QueueLineSettings(const LineSettings& settings, const LineSettings& before, bool all);
  // PURGE-DATA: telnet::comport::kPurgeServerReceive or kPurgeServerTransmit.
  bool QueuePurge(uint8_t what);
  // A no-operation when nothing else waits: sent at once, it carries the acknowledgement of the
  // server's commands (see NetworkPort::Fill).
  void QueueAcknowledgement();

  // Takes the commands out of count received bytes: options are answered, subnegotiations read,
  // and data goes to out (room for count bytes) once the port is the driver's, data before that
  // being no printer's. Returns the data bytes kept; *seen counts every data byte, kept or not.
  uint32_t Decode(const uint8_t* raw, uint32_t count, uint8_t* out, uint32_t* seen);
  // The queued commands, then count bytes of data with 255 doubled, into out (room for
  // kQueueSize + 2 * count bytes); the queue is then empty. Returns the bytes written.
  size_t Frame(const uint8_t* data, uint32_t count, uint8_t* out);

  // The commands waiting, for a send of their own; Sent(n) drops the first n.
  const uint8_t* queued() const { return queue_; }
  size_t queued_size() const { return queue_len_; }
  void Sent(size_t n);

  // The server has answered a COM port command: the port is the driver's.
  bool port_claimed() const { return port_claimed_; }
  // The server refused the COM port option: it has no port to give.
  bool port_refused() const { return port_refused_; }

 private:
  // Answers to the server queue only while fewer bytes wait, so that a server flooding requests
  // neither fills the queue nor holds the commands back.
  static constexpr size_t kAnswerRoom = 128;

  bool Queue(const uint8_t* bytes, size_t count);
  void QueueAnswer(const uint8_t* bytes, size_t count);
  bool QueueComPort(uint8_t command, const uint8_t* value, size_t count);
  void Answer(uint8_t verb, uint8_t option);

  telnet::Decoder decoder_;
  bool port_claimed_ = false;
  bool port_refused_ = false;
  uint8_t queue_[kQueueSize] = {};
  size_t queue_len_ = 0;
};

}  // namespace tamrisk
