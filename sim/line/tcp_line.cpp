#include "line/tcp_line.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "net/port_entry.h"
#include "os/console.h"

namespace ecfsim {

namespace {

namespace telnet = tamrisk::telnet;
namespace comport = tamrisk::telnet::comport;

constexpr int kSliceMs = 20;  // how often a blocked write looks at the stop flag

// The data with byte 255 doubled, as Telnet sends it.
std::string Escaped(const std::string& bytes) {
  std::string out(2 * bytes.size(), '\0');
  out.resize(telnet::Escape(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                            reinterpret_cast<uint8_t*>(&out[0])));
  return out;
}

// Line settings as people say them: "9600 baud, 8 data bits, no parity, 1 stop bit".
std::string LineText(uint32_t baud, uint8_t data_bits, uint8_t parity, uint8_t stop_size) {
  static const char* const kParity[] = {"parity code 0", "no parity",   "odd parity",
                                        "even parity",   "mark parity", "space parity"};
  std::string text =
      std::to_string(baud) + " baud, " + std::to_string(data_bits) + " data bits, " +
      (parity <= comport::kParitySpace ? kParity[parity] : "parity code " + std::to_string(parity));
  if (stop_size == comport::kStopOne) return text + ", 1 stop bit";
  if (stop_size == comport::kStopTwo) return text + ", 2 stop bits";
  if (stop_size == comport::kStopOneAndHalf) return text + ", 1.5 stop bits";
  return text + ", stop size code " + std::to_string(stop_size);
}

int MsLeft(std::chrono::steady_clock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// A port alone, or host:port as a port map entry has it after its scheme (net/port_entry.h).
bool ParseListenAddress(const std::string& text, std::string* host, int* port) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    const long number = text.size() <= 5 ? std::atol(text.c_str()) : 65536;
    if (number > 65535) return false;
    *port = static_cast<int>(number);
    return true;
  }
  char name[tamrisk::kHostSize];
  uint32_t number = 0;
  const char* rest = nullptr;
  if (!tamrisk::ParseHostPort(text.c_str(), name, &number, &rest, nullptr) || *rest != '\0' ||
      number > 65535) {
    return false;
  }
  *host = name;
  *port = static_cast<int>(number);
  return true;
}

TcpLine::~TcpLine() { Close(); }

bool TcpLine::Open(const ListenOptions& options, std::string* error) {
  Close();
  std::string bound;
  std::string why;
  switch (net::Listen(options.host, options.port, options.any, &listener_, &bound, &why)) {
    case net::ListenResult::kListening: break;
    case net::ListenResult::kNotLoopback:
      if (error != nullptr) {
        *error = "will not listen on " + bound +
                 ": not a loopback address, so any machine that reaches this one could drive "
                 "the printer (add --listen-any to allow it)";
      }
      return false;
    case net::ListenResult::kFailed:
      if (error != nullptr) *error = why;
      return false;
  }
  rfc2217_ = options.rfc2217;
  where_ = std::string(rfc2217_ ? "rfc2217://" : "tcp://") + bound;
  return true;
}

void TcpLine::Close() {
  TendRefused(true);
  DropTerminal();
  net::Close(listener_);
  listener_ = net::kNoSocket;
}

void TcpLine::TakeTerminal(net::Handle connection, const std::string& peer) {
  terminal_ = connection;
  terminal_peer_ = peer;
  in_.clear();
  next_ = 0;
  decoder_.Reset();
  // Each terminal finds the line as the device server's port is configured: 9600 8N1.
  baud_ = 9600;
  data_size_ = 8;
  parity_ = comport::kParityNone;
  stop_size_ = comport::kStopOne;
  control_ = comport::kFlowNone;
}

void TcpLine::DropTerminal() {
  net::Close(terminal_);
  terminal_ = net::kNoSocket;
  in_.clear();
  next_ = 0;
}

int TcpLine::ReadByte(int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (next_ < in_.size()) return static_cast<uint8_t>(in_[next_++]);
    if (!refused_.empty()) TendRefused(false);
    in_.clear();
    next_ = 0;
    if (listener_ == net::kNoSocket) return kLineGone;
    bool terminal_ready = false;
    bool listener_ready = false;
    const net::Handle first = terminal_ != net::kNoSocket ? terminal_ : listener_;
    const net::Handle second = terminal_ != net::kNoSocket ? listener_ : net::kNoSocket;
    // Turned-away terminals are looked after every few milliseconds meanwhile.
    const int wait_ms = refused_.empty() ? MsLeft(end) : std::min(MsLeft(end), 5);
    if (!net::WaitReadable(first, second, wait_ms, &terminal_ready, &listener_ready)) {
      if (!refused_.empty() && MsLeft(end) > 0) continue;
      return kTimeout;
    }
    if (terminal_ == net::kNoSocket) {
      listener_ready = terminal_ready;
      terminal_ready = false;
    }
    // The terminal first: a terminal that hung up and connected again has its hang-up read
    // before its new connection is taken, so that it is not turned away as a second terminal.
    if (terminal_ready) {
      if (!Receive()) DropTerminal();
      continue;
    }
    if (listener_ready) {
      std::string peer;
      const net::Handle connection = net::Accept(listener_, &peer);
      if (connection == net::kNoSocket) continue;
      if (terminal_ == net::kNoSocket) {
        TakeTerminal(connection, peer);
      } else {
        Refuse(connection, peer);
      }
    }
  }
}

// As a device server does: the text at once, then the end of the stream, so that the driver finds
// the port held at its open (or, where the text comes too late for that, at its next read). The
// connection is kept, its bytes read and dropped, until it hangs up, so that it meets no reset.
// The console says so: the program turned away gets only result 3 or 11 from its driver.
void TcpLine::Refuse(net::Handle connection, const std::string& peer) {
  Notice("a second terminal (" + peer +
         ") was turned away with \"Port already in use\": the "
         "terminal at " +
         terminal_peer_ +
         " holds the line, one at a time as on a serial "
         "device server");
  net::SendAndEnd(connection, kBusyText, sizeof kBusyText - 1);
  refused_.push_back(
      {connection, true, std::chrono::steady_clock::now() + std::chrono::seconds(2)});
}

void TcpLine::TendRefused(bool close_all) {
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < refused_.size();) {
    Refused& r = refused_[i];
    char drain[512];
    long n = net::kWouldBlock;
    bool spoke = false;
    while (!close_all && (n = net::Receive(r.connection, drain, sizeof drain)) > 0) spoke = true;
    const bool gone = n == 0 || n == net::kFailed;
    if (!close_all && !r.answered && (spoke || gone || now >= r.until)) {
      net::SendAndEnd(r.connection, kBusyText, sizeof kBusyText - 1);
      r.answered = true;
      r.until = now + std::chrono::seconds(2);
    }
    if (close_all || (r.answered && (gone || now >= r.until))) {
      net::Close(r.connection);
      refused_.erase(refused_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

bool TcpLine::Receive() {
  uint8_t raw[4096];
  const long n = net::Receive(terminal_, raw, sizeof raw);
  if (n == net::kWouldBlock) return true;
  if (n <= 0) return false;
  for (long i = 0; i < n; ++i) {
    if (rfc2217_) {
      Decode(raw[i]);
    } else {
      in_.push_back(static_cast<char>(raw[i]));
    }
  }
  return true;
}

// What a terminal sends at another speed or framing reaches a 9600 8N1 printer as noise, which
// it ignores: the bytes are dropped and nothing is answered.
bool TcpLine::LineUsable() const {
  return baud_ == 9600 && data_size_ == 8 && parity_ == comport::kParityNone &&
         stop_size_ == comport::kStopOne;
}

// Data goes to the printer; option requests and COM port commands are answered; other commands
// need nothing.
void TcpLine::Decode(uint8_t b) {
  telnet::ComPortMessage message;
  switch (decoder_.Take(b)) {
    case telnet::Event::kData:
      if (LineUsable()) in_.push_back(static_cast<char>(decoder_.data()));
      break;
    case telnet::Event::kOption: Negotiate(decoder_.command(), decoder_.option()); break;
    case telnet::Event::kSubnegotiation:
      if (telnet::ReadComPort(decoder_, &message)) ComPortCommand(message);
      break;
    default: break;
  }
}

// Binary mode both ways and the COM port option are agreed to; everything else is refused. Only
// requests are answered, never answers, so no negotiation goes round in circles.
void TcpLine::Negotiate(uint8_t verb, uint8_t option) {
  uint8_t reply = 0;
  if (verb == telnet::kWill) {
    reply = option == telnet::kBinary || option == telnet::kComPort ? telnet::kDo : telnet::kDont;
  }
  if (verb == telnet::kDo) reply = option == telnet::kBinary ? telnet::kWill : telnet::kWont;
  if (reply == 0) return;
  uint8_t bytes[telnet::kOptionSize];
  telnet::WriteOption(reply, option, bytes);
  SendAll(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), nullptr);
}

// Carries a COM port command out on the line: false when it does not read (no answer then), else
// *value is the value now in force that the answer carries.
bool TcpLine::SetLine(uint8_t command, std::string* value) {
  const uint8_t first = value->empty() ? 0 : static_cast<uint8_t>((*value)[0]);
  switch (command) {
    case comport::kSignature: *value = "ecfsim"; break;
    case comport::kSetBaudRate: {
      if (value->size() != telnet::kBaudSize) return false;
      const uint32_t asked = telnet::GetBaud(reinterpret_cast<const uint8_t*>(value->data()));
      if (asked != 0) baud_ = asked;  // zero: a question
      uint8_t now[telnet::kBaudSize];
      telnet::PutBaud(baud_, now);
      value->assign(reinterpret_cast<const char*>(now), sizeof now);
      break;
    }
    case comport::kSetDataSize:
      if (first != 0) data_size_ = first;
      *value = std::string(1, static_cast<char>(data_size_));
      break;
    case comport::kSetParity:
      if (first != 0) parity_ = first;
      *value = std::string(1, static_cast<char>(parity_));
      break;
    case comport::kSetStopSize:
      if (first != 0) stop_size_ = first;
      *value = std::string(1, static_cast<char>(stop_size_));
      break;
    case comport::kSetControl:
      if (first == 0) {
        *value = std::string(1, static_cast<char>(control_));
      } else if (first <= comport::kFlowHardware) {
        control_ = first;
      }
      break;
    case comport::kPurgeData:
      if (first == comport::kPurgeServerTransmit || first == comport::kPurgeBoth) {
        in_.clear();
        next_ = 0;
      }
      break;
    default: break;  // masks, flow suspension: acknowledged as they came
  }
  return true;
}

// Acknowledges a COM port command with the value now in force, as a server whose port took it.
void TcpLine::ComPortCommand(const telnet::ComPortMessage& message) {
  std::string value(reinterpret_cast<const char*>(message.value), message.size);
  const bool was_usable = LineUsable();
  if (!SetLine(message.code, &value)) return;
  if (was_usable && !LineUsable()) {
    Notice("the terminal set the line to " + LineText(baud_, data_size_, parity_, stop_size_) +
           "; the printer runs at " + LineText(9600, 8, comport::kParityNone, comport::kStopOne) +
           " and takes nothing until it is set back");
  }
  std::string answer(telnet::ComPortRoom(value.size()), '\0');
  answer.resize(telnet::WriteComPort(comport::ServerCode(message.code),
                                     reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                                     reinterpret_cast<uint8_t*>(&answer[0])));
  SendAll(answer, nullptr);
}

bool TcpLine::SendAll(const std::string& bytes, const std::atomic<bool>* stop) {
  size_t done = 0;
  int waits = 0;
  while (done < bytes.size()) {
    if (terminal_ == net::kNoSocket) return false;
    const long n = net::Send(terminal_, bytes.data() + done, bytes.size() - done);
    if (n == net::kFailed) return false;
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // Full: wait for room. Control answers give up after a second of a terminal that reads
    // nothing; data waits as long as the printer is not stopping.
    if ((stop != nullptr && *stop) || (stop == nullptr && ++waits > 1000 / kSliceMs)) {
      return false;
    }
    net::WaitWritable(terminal_, kSliceMs);
  }
  return true;
}

bool TcpLine::Write(const std::string& bytes, const std::atomic<bool>& stop) {
  // No terminal: the answer goes nowhere, as on a serial line with nothing plugged in.
  if (terminal_ == net::kNoSocket) return false;
  return SendAll(rfc2217_ ? Escaped(bytes) : bytes, &stop);
}

}  // namespace ecfsim
