// The network port against a server that sends arbitrary bytes: the entry's text as the port map
// reads it, then an exchange (open, line settings, purges, a frame, a read under the driver's
// time-outs, the status, a wait) over raw TCP or Telnet with the COM port option, the server's
// bytes cut into the pieces the input says. A read never takes more than it asked for nor claims
// more than it stored, and nothing is written outside the port's buffers (AddressSanitizer).
//
// Input: a byte of switches (bit 0: RFC 2217, bit 1: "?hold", bit 2: an entry of the input's own
// text: its length in the next byte, then the text), then the server's pieces, each as one length
// byte (0: a receive that finds nothing) and its bytes. The connection ends with the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "fakes.h"
#include "net/network_port.h"
#include "net/port_entry.h"

namespace {

using tamrisk::testing::FakePlatform;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_network: %s\n", what);
    std::abort();
  }
}

// A server whose answer is the input's pieces, whatever was sent; time passes only in waits.
class ScriptedSocket : public tamrisk::StreamSocket {
 public:
  std::deque<std::string> pieces;
  uint64_t now = 0;
  bool connected = false;

  tamrisk::LookupResult Resolve(const char*, uint16_t, uint32_t, tamrisk::NetAddress* list,
                                uint32_t max, uint32_t* count) override {
    *count = max > 0 ? 1 : 0;
    if (max > 0) list[0] = tamrisk::NetAddress{};
    return tamrisk::LookupResult::kFound;
  }
  tamrisk::ConnectResult Connect(const tamrisk::NetAddress&, uint32_t) override {
    connected = true;
    return tamrisk::ConnectResult::kConnected;
  }
  void Close() override { connected = false; }
  bool Send(const void*, uint32_t count, uint32_t* sent, uint32_t) override {
    *sent = connected ? count : 0;
    return connected;
  }
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override {
    *got = 0;
    if (!connected || pieces.empty()) return false;  // the server has said all it will
    std::string& piece = pieces.front();
    if (piece.empty()) {
      now += wait_ms;
      pieces.pop_front();
      return true;
    }
    const uint32_t n = piece.size() < count ? static_cast<uint32_t>(piece.size()) : count;
    std::memcpy(data, piece.data(), n);
    piece.erase(0, n);
    if (piece.empty()) pieces.pop_front();
    *got = n;
    return true;
  }
  uint64_t NowMs() override { return now; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  size_t at = 1;
  std::string entry = std::string((switches & 1) ? "rfc2217" : "tcp") + "://127.0.0.1:4001" +
                      ((switches & 2) ? "?hold" : "");
  if ((switches & 4) && at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    entry.assign(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  tamrisk::PortTarget target;
  const char* why = nullptr;
  if (!tamrisk::ParsePortTarget(entry.c_str(), &target, &why)) {
    Check(why != nullptr && why[0] != '\0', "a refused entry says why");
    return 0;
  }
  Check(std::strlen(target.host) < sizeof(target.host), "the host fits");

  FakePlatform os;
  ScriptedSocket socket;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    socket.pieces.emplace_back(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  tamrisk::NetworkPort port(&socket);
  if (!port.Configure(target) || !port.Open("COM5")) return 0;
  port.SetSettings(tamrisk::LineSettings{9600, 8, 0, 0, false, false});
  port.SetTimeouts(tamrisk::PortTimeouts{100, 100, 1000, 0, 0});
  port.PurgeReceive();
  port.PurgeTransmit();
  const uint8_t frame[] = {0x1b, 'f', '0', '0', 0xff};
  uint32_t written = 0;
  port.Write(frame, sizeof(frame), &written);
  for (uint32_t count : {1u, 64u, 4096u}) {
    uint8_t reply[4096 + 16];
    std::memset(reply, 0xAA, sizeof(reply));
    uint32_t got = 0;
    port.Read(reply, count, &got);
    Check(got <= count, "a read takes no more than it asked for");
    for (size_t i = count; i < sizeof(reply); ++i)
      Check(reply[i] == 0xAA, "a read stays in bounds");
    tamrisk::PortStatus status;
    port.QueryStatus(&status);
    port.WaitForInput(50);
  }
  port.Close();
  port.Release();
  return 0;
}
