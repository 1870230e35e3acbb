// Telnet (RFC 854, 855, 856) and its COM port control option (RFC 2217) as bytes: the constants,
// a decoder that takes the stream one byte at a time and says what each byte completed, and the
// writers of the messages either end sends. It holds no policy: which options an end asks for or
// agrees to, and what it does with a COM port command, stay with that end (the driver's network
// port is a client, the simulated printer's TCP line a server).
//
// Nothing here allocates, throws or calls the system, so the driver may run it on every exchange.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrisk::telnet {

// Commands (RFC 854): IAC, then the command; the four option verbs take the option after them.
constexpr uint8_t kIac = 255;  // "interpret as command"; doubled, it is the data byte 255
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;  // a subnegotiation begins: IAC SB option bytes... IAC SE
constexpr uint8_t kNop = 241;
constexpr uint8_t kSe = 240;  // the subnegotiation ends

// Options.
constexpr uint8_t kBinary = 0;    // RFC 856: every byte is data, CR is no line end
constexpr uint8_t kComPort = 44;  // RFC 2217: the serial port's settings travel in the stream

// The COM port option's subnegotiations: IAC SB COM-PORT-OPTION code value IAC SE. The client
// sends the commands below; the server answers command N with code N + kServerCodeOffset and the
// value now in force.
namespace comport {

constexpr uint8_t kSignature = 0;
constexpr uint8_t kSetBaudRate = 1;  // value: four bytes, network order; all zero asks
constexpr uint8_t kSetDataSize = 2;  // value 0 asks
constexpr uint8_t kSetParity = 3;    // value 0 asks
constexpr uint8_t kSetStopSize = 4;  // value 0 asks
constexpr uint8_t kSetControl = 5;   // flow control and the modem lines; value 0 asks
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kFlowControlSuspend = 8;
constexpr uint8_t kFlowControlResume = 9;
constexpr uint8_t kSetLineStateMask = 10;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kPurgeData = 12;

constexpr uint8_t kServerCodeOffset = 100;
constexpr uint8_t ServerCode(uint8_t command) {
  return static_cast<uint8_t>(command + kServerCodeOffset);
}
constexpr bool IsServerCode(uint8_t code) { return code >= kServerCodeOffset; }

// Values of SET-PARITY, SET-STOPSIZE, SET-CONTROL and PURGE-DATA.
constexpr uint8_t kParityNone = 1;
constexpr uint8_t kParityOdd = 2;
constexpr uint8_t kParityEven = 3;
constexpr uint8_t kParityMark = 4;
constexpr uint8_t kParitySpace = 5;
constexpr uint8_t kStopOne = 1;
constexpr uint8_t kStopTwo = 2;
constexpr uint8_t kStopOneAndHalf = 3;
constexpr uint8_t kFlowNone = 1;
constexpr uint8_t kFlowXonXoff = 2;
constexpr uint8_t kFlowHardware = 3;
constexpr uint8_t kPurgeServerReceive = 1;   // what the server's port received, not yet sent on
constexpr uint8_t kPurgeServerTransmit = 2;  // what the client sent, not yet out of the port
constexpr uint8_t kPurgeBoth = 3;

}  // namespace comport

// What one byte of the stream completed.
enum class Event : uint8_t {
  kNone,            // a part of a command: nothing yet
  kData,            // a data byte (255 came doubled): data()
  kCommand,         // a command without an option (NOP, GA, ...): command()
  kOption,          // WILL, WONT, DO or DONT: command() and option()
  kSubnegotiation,  // IAC SB ... IAC SE: subnegotiation(), its first byte the option
};

// Takes the commands out of a Telnet stream. Feed it every byte received, in order; its state
// carries across the pieces a stream arrives in.
class Decoder {
 public:
  // Bytes kept of one subnegotiation; the rest are dropped (cut() says so). RFC 2217's longest
  // message that either end here reads is far shorter.
  static constexpr size_t kSubnegotiationRoom = 64;

  Event Take(uint8_t byte);
  // Forgets a command half read: a new connection starts in data.
  void Reset();

  uint8_t data() const { return data_; }
  uint8_t command() const { return command_; }
  uint8_t option() const { return option_; }
  // The bytes between IAC SB and IAC SE, a doubled 255 as one; valid until the next Take.
  const uint8_t* subnegotiation() const { return sub_; }
  size_t subnegotiation_size() const { return sub_size_; }
  bool cut() const { return cut_; }

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  void Keep(uint8_t byte);

  State state_ = State::kData;
  uint8_t data_ = 0;
  uint8_t command_ = 0;
  uint8_t option_ = 0;
  uint8_t sub_[kSubnegotiationRoom] = {};
  size_t sub_size_ = 0;
  bool cut_ = false;
};

// A COM port subnegotiation as it was read: its code (a command, or a server's answer from
// kServerCodeOffset up) and its value. The pointer is into the decoder.
struct ComPortMessage {
  uint8_t code = 0;
  const uint8_t* value = nullptr;
  size_t size = 0;
};

// True when the decoder's last subnegotiation is the COM port option's with a code.
bool ReadComPort(const Decoder& decoder, ComPortMessage* message);

// Writers: each returns the bytes written to out, which must have the room said.

// data with every 255 doubled; out has room for 2 * count bytes.
size_t Escape(const uint8_t* data, size_t count, uint8_t* out);

// IAC verb option (WILL, WONT, DO, DONT); kOptionSize bytes.
constexpr size_t kOptionSize = 3;
size_t WriteOption(uint8_t verb, uint8_t option, uint8_t* out);

// IAC SB COM-PORT-OPTION code value IAC SE, 255 doubled in the code and the value (a server
// answers any code it is sent with code + 100, which may be 255); ComPortRoom(count) bytes.
constexpr size_t ComPortRoom(size_t count) { return 7 + 2 * count; }
size_t WriteComPort(uint8_t code, const uint8_t* value, size_t count, uint8_t* out);

// SET-BAUDRATE's value: four bytes, most significant first.
constexpr size_t kBaudSize = 4;
void PutBaud(uint32_t baud, uint8_t out[kBaudSize]);
uint32_t GetBaud(const uint8_t value[kBaudSize]);

}  // namespace tamrisk::telnet
