// A fake connection to a serial device server, whose far end is a script, and a fixture with the
// port map in fake settings: for the port map's and the network port's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fakes.h"
#include "platform/platform.h"

namespace tamrisk::testing {

inline const std::string kMapKey = "Corvantis\\Ferrolux 32 bits\\V4.00\\Portas";

// A connection whose far end is a script: what arrives, in chunks, and what was sent. Time is
// virtual: a receive that finds nothing moves the clock on by its whole wait.
class FakeSocket : public StreamSocket {
 public:
  uint32_t addresses = 1;           // how many addresses the name has
  bool name_server_silent = false;  // the lookup gets no answer in the time it is given
  uint32_t lookup_timeout = 0;
  uint32_t keepalive_idle = 0, keepalive_interval = 0;  // as last set on a connection
  ConnectResult connect_result = ConnectResult::kConnected;
  std::vector<ConnectResult> results_by_address;  // when set: the result of each address
  bool send_ok = true;
  // The server's COM port option answers each command (SET-BAUDRATE echoed as code 101).
  bool com_port_answers = true;
  bool lost_when_empty = false;  // once the chunks are taken, the far end has closed
  bool lost_after_send = false;  // the same, once anything was sent
  // Bytes the far end takes before it stops reading (then a send waits its whole time).
  size_t send_room = SIZE_MAX;
  // What each new connection receives first (a busy server's text, requests before the answer).
  std::deque<std::string> on_connect;
  bool busy = false;      // every connection is refused by text and a hang-up
  bool busy_text = true;  // the refusal starts with the text (else a hang-up alone)
  // How long after each connection a busy server's hang-up comes (one entry per connection, in
  // turn; none left: at once), as a server slow to be scheduled on a loaded machine.
  std::deque<uint32_t> hang_up_delays;
  bool closed_until_reconnect = false;  // the far end closed this connection
  bool reads_first_send_only = false;   // the far end stops reading after the first send
  bool lost_after_frame = false;        // the far end closes once a frame came on this connection
  // The connection made while this is set answers its first frame with a busy server's text and
  // hangs up (a server that turns a terminal away only once it has sent something).
  bool refuse_after_frame = false;
  // The connection forwards nothing more, either way, and stays up (a middlebox that forgot the
  // session); the next connection works.
  bool blackholed = false;
  std::deque<std::string> incoming;
  // Chunks that arrive after each send holding frame data (the printer's answer).
  std::string answer = "!";
  std::vector<std::string> sent;
  std::string resolved;
  std::vector<uint32_t> connect_timeouts;
  uint32_t connect_timeout = 0;
  int connects = 0, closes = 0;
  uint64_t now = 1000;
  bool connected = false;

  LookupResult Resolve(const char* host, uint16_t port, uint32_t timeout_ms, NetAddress* list,
                       uint32_t max, uint32_t* count) override {
    resolved = std::string(host) + ":" + std::to_string(port);
    lookup_timeout = timeout_ms;
    *count = 0;
    if (name_server_silent) {
      now += timeout_ms;  // the wait for an answer takes its whole time
      return LookupResult::kTimedOut;
    }
    for (uint32_t i = 0; i < addresses && i < max; ++i) {
      list[i].length = 4;
      list[i].bytes[0] = static_cast<uint8_t>(i);
    }
    *count = addresses < max ? addresses : max;
    return *count > 0 ? LookupResult::kFound : LookupResult::kUnknown;
  }
  void KeepAlive(uint32_t idle_s, uint32_t interval_s) override {
    keepalive_idle = idle_s;
    keepalive_interval = interval_s;
  }
  ConnectResult Connect(const NetAddress& address, uint32_t timeout_ms) override {
    ++connects;
    connect_timeout = timeout_ms;
    connect_timeouts.push_back(timeout_ms);
    const ConnectResult r =
        results_by_address.empty() ? connect_result : results_by_address[address.bytes[0]];
    connected = r == ConnectResult::kConnected;
    if (connected) {
      incoming.clear();
      lost_when_empty = false;
      blackholed = false;
      refusing = refuse_after_frame;
      for (const std::string& chunk : on_connect) incoming.push_back(chunk);
      if (busy) {
        if (busy_text) incoming.push_back("Port already in use\r\n");
        lost_when_empty = true;
        hang_up_at = now;
        if (!hang_up_delays.empty()) {
          hang_up_at += hang_up_delays.front();
          hang_up_delays.pop_front();
        }
      }
      taken = 0;
      frame_sent = false;
      closed_until_reconnect = false;
    }
    if (r == ConnectResult::kTimedOut) now += timeout_ms;
    if (r == ConnectResult::kRefused || r == ConnectResult::kUnreachable) now += 100;
    return r;
  }
  void Close() override {
    ++closes;
    connected = false;
  }
  bool Send(const void* data, uint32_t count, uint32_t* done, uint32_t wait_ms) override {
    *done = 0;
    if (!connected || !send_ok) return false;
    if (reads_first_send_only && taken > 0) send_room = taken;
    const size_t room = send_room > taken ? send_room - taken : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, room));
    if (n < count) now += wait_ms;  // the far end does not read: the send waits its time out
    if (n == 0) return true;
    taken += n;
    *done = n;
    std::string bytes(static_cast<const char*>(data), n);
    sent.push_back(bytes);
    if (blackholed) return true;
    if (refusing && bytes.find('\x1b') != std::string::npos) {
      incoming.push_back("Port already in use\r\n");
      lost_when_empty = true;
      return true;
    }
    if (com_port_answers && bytes.find("\xff\xfa\x2c\x01") != std::string::npos) {
      incoming.push_back(std::string("\xff\xfa\x2c\x65\x00\x00\x25\x80\xff\xf0", 10));
    }
    if (bytes.find('\x1b') != std::string::npos) frame_sent = true;
    if (bytes.find('\x1b') != std::string::npos && !answer.empty()) incoming.push_back(answer);
    return true;
  }
  bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) override {
    *got = 0;
    if (!connected || closed_until_reconnect) return false;
    if (incoming.empty()) {
      if (lost_when_empty && now + wait_ms < hang_up_at) {
        now += wait_ms;  // the hang-up is still to come
        return true;
      }
      if (lost_when_empty && now < hang_up_at) now = hang_up_at;
      if (lost_when_empty || (lost_after_send && !sent.empty())) return false;
      if (lost_after_frame && frame_sent) return false;
      now += wait_ms;
      return true;
    }
    std::string& chunk = incoming.front();
    const size_t take = std::min<size_t>(count, chunk.size());
    std::memcpy(data, chunk.data(), take);
    chunk.erase(0, take);
    if (chunk.empty()) incoming.pop_front();
    *got = static_cast<uint32_t>(take);
    ++receives;
    return true;
  }
  // The fake clock's sleeps pass on this connection's clock too.
  uint64_t NowMs() override { return now + (clock != nullptr ? clock->now_ms : 0); }
  FakeClock* clock = nullptr;

  std::string AllSent() const {
    std::string all;
    for (const std::string& s : sent) all += s;
    return all;
  }

  size_t taken = 0;         // bytes taken on this connection
  uint64_t hang_up_at = 0;  // when this connection's far end hangs up, once its bytes are taken
  bool refusing = false;    // this connection refuses its first frame (refuse_after_frame)
  bool frame_sent = false;  // on this connection
  int receives = 0;
};

inline std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}
// The driver over fakes, with a port map in the fake settings and the fake connection installed.
class PortMap : public ::testing::Test {
 protected:
  PortMap() {
    Platform p = ActivePlatform();
    p.socket = &socket;
    InstallPlatform(p);
    socket.clock = &os.clock;
  }
  void Map(const std::string& name, const std::string& text) {
    os.settings.keys[kMapKey][name] = text + '\0';
  }
  std::string Trace() { return os.files.Read("Mon.log"); }

  FakePlatform os;
  FakeSocket socket;
};

}  // namespace tamrisk::testing
