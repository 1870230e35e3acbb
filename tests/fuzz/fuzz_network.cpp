// The network port's receive path against a server that sends arbitrary bytes, over raw TCP or
// Telnet with the COM port option, on a connection per command or a held one. Each command goes
// as the driver's do (open, line settings, time-outs, purges, the frame, reads of the reply's
// length, the status, a wait, close); the server's bytes come in the pieces the input says, with
// silences and hang-ups among them; time is a fake clock that moves only while the port waits.
// Checked inside, beyond AddressSanitizer's watch over every buffer:
//   - a read takes no more than asked for and returns within its time-outs' budget, a wait within
//     its own, and the open within the connect limit;
//   - the bytes handed to the caller are exactly the data bytes the server sent since the purge,
//     in order (Telnet: 255 undoubled, commands and subnegotiations taken out);
//   - every option request of the server that the port refuses is answered once, in order: never
//     twice, never unasked, and none lost while the connection stands (a flood of requests may
//     have some dropped, never reordered); the port's own stream is whole Telnet;
//   - the frames written reach the server as they were given.
//
// Input: a byte of switches (bit 0: RFC 2217; bit 1: "?hold"; bit 2: an entry of the input's own
// text follows; bit 3: a byte follows, the most the server takes per send; bits 4-5: commands - 1),
// then that byte, then the entry (a length byte and its text), three bytes of read time-outs
// (interval / 4 ms, multiplier, constant / 12 ms), the frame (a length byte and its bytes), two
// bytes of the reply's length, a byte choosing the line settings; then the server's pieces, each a
// length byte and its bytes: 0 a silence that lasts the port's whole wait, 255 a hang-up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fakes.h"
#include "net/network_port.h"
#include "net/port_entry.h"
#include "net/server_connection.h"
#include "telnet_reference.h"

namespace {

using tamrisk::testing::FakePlatform;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_network: %s\n", what);
    std::abort();
  }
}

constexpr uint8_t kHangUp = 255;

// One connection as the server saw it.
struct Connection {
  std::string delivered;  // the server's bytes the port took
  std::string sent;       // what the port sent
  std::string frames;     // the frames the port said it wrote on it
  bool hung_up = false;   // the server ended it
  bool cut = false;       // a send went in part: the port's stream may end mid-command
};

// A server whose answer is the input's pieces, whatever was sent; the clock is the platform's,
// moved on only by silences and the port's own sleeps.
class ScriptedSocket : public tamrisk::StreamSocket {
 public:
  std::deque<std::string> pieces;  // a piece of one byte kHangUp alone is a hang-up
  std::vector<Connection> connections;
  int64_t* now = nullptr;
  uint32_t send_limit = 0;  // 0: every send takes all
  bool connected = false;

  Connection& current() { return connections.back(); }

  tamrisk::LookupResult Resolve(const char*, uint16_t, uint32_t, tamrisk::NetAddress* list,
                                uint32_t max, uint32_t* count) override {
    *count = max > 0 ? 1 : 0;
    if (max > 0) list[0] = tamrisk::NetAddress{};
    return tamrisk::LookupResult::kFound;
  }
  tamrisk::ConnectResult Connect(const tamrisk::NetAddress&, uint32_t) override {
    connected = true;
    connections.emplace_back();
    return tamrisk::ConnectResult::kConnected;
  }
  void Close() override { connected = false; }
  bool Send(const void* data, uint32_t count, uint32_t* sent, uint32_t) override {
    *sent = 0;
    if (!connected || current().hung_up) return false;
    *sent = send_limit != 0 && count > send_limit ? send_limit : count;
    if (*sent < count) current().cut = true;
    current().sent.append(static_cast<const char*>(data), *sent);
    return true;
  }
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override {
    *got = 0;
    if (!connected || current().hung_up) return false;
    if (pieces.empty() || pieces.front().empty()) {  // silence: the whole wait passes
      *now += static_cast<int64_t>(wait_ms);
      if (!pieces.empty()) pieces.pop_front();
      return true;
    }
    std::string& piece = pieces.front();
    if (piece.size() == 1 && static_cast<uint8_t>(piece[0]) == kHangUp) {
      pieces.pop_front();
      current().hung_up = true;
      return false;
    }
    const uint32_t n = piece.size() < count ? static_cast<uint32_t>(piece.size()) : count;
    std::memcpy(data, piece.data(), n);
    current().delivered.append(piece, 0, n);
    piece.erase(0, n);
    if (piece.empty()) pieces.pop_front();
    *got = n;
    return true;
  }
  uint64_t NowMs() override { return static_cast<uint64_t>(*now); }
};

// The server's data bytes on a connection so far, and the answers its requests call for.
std::string ServerData(const Connection& c, bool rfc2217) {
  return rfc2217 ? fuzzref::Read(c.delivered, false).data : c.delivered;
}

std::vector<fuzzref::Event> AnswersDue(const Connection& c) {
  std::vector<fuzzref::Event> due;
  for (const fuzzref::Event& e : fuzzref::Read(c.delivered, false).events) {
    if (e.kind != fuzzref::Event::kOption) continue;
    if (e.a == fuzzref::kWill && e.b != 0)
      due.push_back({fuzzref::Event::kOption, fuzzref::kDont, e.b});
    if (e.a == fuzzref::kDo && e.b != 0 && e.b != 44) {
      due.push_back({fuzzref::Event::kOption, fuzzref::kWont, e.b});
    }
  }
  return due;
}

// The port's answers on a connection are the ones due, in order: all of them when complete, and
// with none skipped unless requests came in a flood (more than the queue's answer room holds).
void CheckAnswers(const Connection& c, bool complete) {
  const fuzzref::Stream port = fuzzref::Read(c.sent, false);
  if (!c.cut) Check(port.used == c.sent.size(), "the port's stream is not whole Telnet");
  const std::vector<fuzzref::Event> due = AnswersDue(c);
  const bool flood = due.size() > 20;
  size_t next = 0;
  for (const fuzzref::Event& e : port.events) {
    if (e.kind != fuzzref::Event::kOption || (e.a != fuzzref::kWont && e.a != fuzzref::kDont)) {
      continue;
    }
    while (flood && next < due.size() && (due[next].a != e.a || due[next].b != e.b)) ++next;
    Check(next < due.size(), "an answer sent twice, or unasked");
    Check(due[next].a == e.a && due[next].b == e.b, "an answer out of order, or one lost");
    ++next;
  }
  if (complete && !flood) Check(next == due.size(), "an answer lost");
}

uint64_t Now(const FakePlatform& os) { return static_cast<uint64_t>(os.clock.now_ms); }

struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Bytes(size_t n) {
    const size_t take = n < size - at ? n : size - at;
    std::string s(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return s;
  }
};

const tamrisk::LineSettings kSettings[] = {
    {9600, 8, 0, 0, false, true},
    {9600, 8, 0, 0, false, false},
    {19200, 7, 2, 1, false, true},
    {115200, 8, 1, 2, false, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Cursor in{data, size};
  const uint8_t switches = in.Byte();
  const bool rfc2217 = switches & 1;
  const int commands = 1 + ((switches >> 4) & 3);
  FakePlatform os;
  ScriptedSocket socket;
  socket.now = &os.clock.now_ms;
  if (switches & 8) socket.send_limit = in.Byte() | 1u;

  std::string entry = std::string(rfc2217 ? "rfc2217" : "tcp") + "://127.0.0.1:4001" +
                      ((switches & 2) ? "?hold" : "");
  if (switches & 4) entry = in.Bytes(in.Byte());
  tamrisk::PortTarget target;
  const char* why = nullptr;
  if (!tamrisk::ParsePortTarget(entry.c_str(), &target, &why)) {
    Check(why != nullptr && why[0] != '\0', "a refused entry says why");
    return 0;
  }
  Check(std::strlen(target.host) < sizeof(target.host), "the host fits");
  const bool telnet = target.kind == tamrisk::PortKind::kRfc2217;

  tamrisk::PortTimeouts timeouts;
  timeouts.interval_ms = in.Byte() * 4u;
  timeouts.total_multiplier_ms = in.Byte() % 32u;
  timeouts.total_constant_ms = 1 + in.Byte() * 12u;
  const std::string frame = in.Bytes(in.Byte());
  const uint32_t reply = (in.Byte() | (in.Byte() << 8)) % 4097u;
  const uint8_t choice = in.Byte();
  while (in.at < size) {
    const uint8_t length = in.Byte();
    socket.pieces.push_back(length == kHangUp ? std::string(1, static_cast<char>(kHangUp))
                                              : in.Bytes(length));
  }

  tamrisk::NetworkPort port(&socket);
  if (!port.Configure(target)) return 0;
  size_t flushed = 0;  // the connection whose queue the last command sent, counted from 1
  const uint64_t read_slack = telnet ? 0 : tamrisk::kRefusalWaitMs;
  for (int command = 0; command < commands; ++command) {
    uint64_t start = Now(os);
    if (!port.Open("COM5")) continue;
    Check(Now(os) - start <= tamrisk::kConnectTimeoutMs + tamrisk::kRefusalWaitMs,
          "the open outlasts the connect limit");
    bool ok = port.SetSettings(kSettings[(choice >> (2 * command)) & 3]) &&
              port.SetTimeouts(timeouts) && port.PurgeReceive() && port.PurgeTransmit();
    // From here on the caller is given the server's data bytes, in order.
    size_t connection = socket.connections.size();
    size_t mark = ServerData(socket.current(), telnet).size();
    uint32_t written = 0;
    ok = ok && port.Write(frame.data(), static_cast<uint32_t>(frame.size()), &written);
    if (ok) {
      Check(written == frame.size(), "a write says it wrote otherwise");
      socket.current().frames += frame;
      if (socket.connections.size() != connection) {  // made again for the frame
        connection = socket.connections.size();
        mark = ServerData(socket.current(), telnet).size();
      }
    }
    for (uint32_t count : {reply, reply, 1u}) {
      if (!ok) break;
      std::vector<uint8_t> out(count + 1, 0xAA);
      uint32_t got = 0;
      start = Now(os);
      ok = port.Read(out.data(), count, &got);
      const uint64_t budget = static_cast<uint64_t>(timeouts.total_multiplier_ms) * count +
                              timeouts.total_constant_ms + read_slack;
      Check(Now(os) - start <= budget, "a read outlasts its time-outs");
      Check(got <= count && out[count] == 0xAA, "a read takes more than it asked for");
      Check(socket.connections.size() == connection, "a read connected again");
      const std::string server = ServerData(socket.current(), telnet);
      Check(mark + got <= server.size() && std::memcmp(out.data(), server.data() + mark, got) == 0,
            "a read hands over other bytes than the server's data");
      mark += got;
      tamrisk::PortStatus status;
      port.QueryStatus(&status);
      const size_t now_sent = ServerData(socket.current(), telnet).size();
      Check(status.in_queue == now_sent - mark, "the status counts otherwise than the server sent");
      start = Now(os);
      port.WaitForInput(50);
      Check(Now(os) - start <= 50, "a wait outlasts its time");
    }
    if (!ok) port.ExchangeFailed();
    // The last command of a held connection sends what its queue still holds.
    if (command == commands - 1 && ok && !socket.current().hung_up)
      port.Write(frame.data(), 0, &written);
    port.Close();
  }
  port.Release();

  for (size_t i = 0; i < socket.connections.size(); ++i) {
    const Connection& c = socket.connections[i];
    if (telnet) {
      CheckAnswers(c, i + 1 == flushed && !c.hung_up && !c.cut);
      if (!c.cut)
        Check(fuzzref::Read(c.sent, false).data == c.frames,
              "the frames reach the server otherwise");
    } else if (!c.cut) {
      Check(c.sent == c.frames, "the frames reach the server otherwise");
    }
  }
  return 0;
}
