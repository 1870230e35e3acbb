/*
 * Builds the outgoing Telnet stream and filters the incoming one for a network port. Commands
 * gather in queue_ and leave ahead of the next data through Frame, or on their own through
 * queued() and Sent(). Decode feeds each received byte to the shared decoder, answers offers
 * through Answer and marks the port claimed at the server's first COM port reply. Reset belongs at
 * each new connection.
 */
#include "net/telnet_client.h"

#include <cstring>

namespace tamrisk {

namespace comport = telnet::comport;

void TelnetClient::Reset() {
  decoder_.Reset();
  port_claimed_ = false;
  port_refused_ = false;
  queue_len_ = 0;
}

bool TelnetClient::Queue(const uint8_t* bytes, size_t count) {
  // All or nothing: a command that does not fit is dropped whole, never cut, so the stream stays
  // well formed.
  if (queue_len_ + count > sizeof(queue_)) return false;
  std::memcpy(queue_ + queue_len_, bytes, count);
  queue_len_ += count;
  return true;
}

void TelnetClient::QueueAnswer(const uint8_t* bytes, size_t count) {
  // Answers stop at 128 queued bytes, leaving at least half the queue for the driver's own
  // commands.
  if (queue_len_ + count <= kAnswerRoom) Queue(bytes, count);
}

void TelnetClient::Sent(size_t n) {
  // n must not exceed queue_len_; the unsent rest moves to the front.
  std::memmove(queue_, queue_ + n, queue_len_ - n);
  queue_len_ -= n;
}

bool TelnetClient::QueueGreeting() {
  uint8_t greeting[3 * telnet::kOptionSize];
  size_t n = telnet::WriteOption(telnet::kWill, telnet::kBinary, greeting);
  n += telnet::WriteOption(telnet::kDo, telnet::kBinary, greeting + n);
  n += telnet::WriteOption(telnet::kWill, telnet::kComPort, greeting + n);
  return Queue(greeting, n);
}

void TelnetClient::QueueAcknowledgement() {
  const uint8_t nop[] = {telnet::kIac, telnet::kNop};
  // Bytes already queued go out at the next send and carry the acknowledgement, so a NOP is added
  // only to an empty queue.
  if (queue_len_ == 0) QueueAnswer(nop, sizeof(nop));
}

bool TelnetClient::QueueComPort(uint8_t command, const uint8_t* value, size_t count) {
  uint8_t message[telnet::ComPortRoom(telnet::kBaudSize)];
  // A longer value is cut to kBaudSize bytes, the size message is built for.
  if (count > telnet::kBaudSize) count = telnet::kBaudSize;
  return Queue(message, telnet::WriteComPort(command, value, count, message));
}

bool TelnetClient::QueuePurge(uint8_t what) { return QueueComPort(comport::kPurgeData, &what, 1); }

bool TelnetClient::QueueLineSettings(const LineSettings& s, const LineSettings& before, bool all) {
  bool ok = true;
  if (all || s.baud != before.baud) {
    uint8_t baud[telnet::kBaudSize];
    telnet::PutBaud(s.baud, baud);
    // QueueComPort runs before "&& ok", so every later setting is still queued after one fails; ok
    // only reports that one did.
    ok = QueueComPort(comport::kSetBaudRate, baud, sizeof(baud)) && ok;
  }
  if (all || s.byte_size != before.byte_size) {
    ok = QueueComPort(comport::kSetDataSize, &s.byte_size, 1) && ok;
  }
  if (all || s.parity != before.parity) {
    // Win32 parity 0..4 (none, odd, even, mark, space) is 1..5 in the option.
    const uint8_t parity = static_cast<uint8_t>(s.parity + comport::kParityNone);
    ok = QueueComPort(comport::kSetParity, &parity, 1) && ok;
  }
  if (all || s.stop_bits != before.stop_bits) {
    // Win32 0, 1, 2 (one, one and a half, two) is 1, 3, 2 in the option.
    const uint8_t stop = s.stop_bits == 0   ? comport::kStopOne
                         : s.stop_bits == 1 ? comport::kStopOneAndHalf
                                            : comport::kStopTwo;
    ok = QueueComPort(comport::kSetStopSize, &stop, 1) && ok;
  }
  if (all || s.cts_flow != before.cts_flow) {
    const uint8_t flow = s.cts_flow ? comport::kFlowHardware : comport::kFlowNone;
    ok = QueueComPort(comport::kSetControl, &flow, 1) && ok;
  }
  return ok;
}

// Refuses what the server offers beyond binary mode and the COM port option; answers to its
// answers are never sent, so no negotiation loops.
void TelnetClient::Answer(uint8_t verb, uint8_t option) {
  if (option == telnet::kComPort && verb == telnet::kDont) port_refused_ = true;
  const bool ours =
      option == telnet::kBinary || (option == telnet::kComPort && verb == telnet::kDo);
  // Refusals are never answered, and any binary negotiation or DO COM-PORT is what the greeting
  // asked for, so these get no reply; any other DO gets WONT and any other WILL gets DONT.
  if (ours || verb == telnet::kWont || verb == telnet::kDont) return;
  uint8_t reply[telnet::kOptionSize];
  telnet::WriteOption(verb == telnet::kDo ? telnet::kWont : telnet::kDont, option, reply);
  QueueAnswer(reply, sizeof(reply));
}

uint32_t TelnetClient::Decode(const uint8_t* raw, uint32_t count, uint8_t* out, uint32_t* seen) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    switch (decoder_.Take(raw[i])) {
      case telnet::Event::kData:
        ++*seen;
        // Data before the claim still counts in *seen; when the claim arrives mid-buffer, the
        // bytes after it are kept.
        if (port_claimed_) out[kept++] = decoder_.data();
        break;
      case telnet::Event::kOption: Answer(decoder_.command(), decoder_.option()); break;
      case telnet::Event::kSubnegotiation: {
        // Any answer of the server's COM port option shows the port ours; its notifications and
        // the values it answers with are not used.
        telnet::ComPortMessage message;
        if (telnet::ReadComPort(decoder_, &message) && comport::IsServerCode(message.code)) {
          port_claimed_ = true;
        }
        break;
      }
      case telnet::Event::kNone:
      case telnet::Event::kCommand: break;
    }
  }
  return kept;
}

size_t TelnetClient::Frame(const uint8_t* data, uint32_t count, uint8_t* out) {
  std::memcpy(out, queue_, queue_len_);
  const size_t n = queue_len_;
  queue_len_ = 0;
  return n + telnet::Escape(data, count, out + n);
}

}  // namespace tamrisk
