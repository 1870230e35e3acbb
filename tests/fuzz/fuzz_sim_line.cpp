// The simulated printer's TCP line, Telnet with the COM port option, fed any bytes by a terminal
// over a real loopback connection, in the pieces the input says; the printer's answer is the data
// it read, sent back. Held to a reader of the whole stream (telnet_reference.h):
//   - the printer reads only data bytes the terminal sent, in order, and all of them while no COM
//     port command changed the line;
//   - every option request (WILL, DO) gets exactly one answer, agreeing to binary mode and the COM
//     port option and refusing the rest, and answers get none; every COM port command that reads
//     is acknowledged once with its code + 100, in the order they came;
//   - what the terminal receives is whole Telnet: those answers, then the printer's bytes as data.
//
// Input: a byte giving the size of the pieces the stream is sent in (0: at once), then the stream.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "line/tcp_line.h"
#include "net/telnet_codec.h"
#include "telnet_reference.h"

namespace {

namespace telnet = tamrisk::telnet;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_sim_line: %s\n", what);
    std::abort();
  }
}

ecfsim::TcpLine& Line() {
  static ecfsim::TcpLine* line = [] {
    auto* l = new ecfsim::TcpLine;
    ecfsim::ListenOptions options;
    options.port = 0;
    options.rfc2217 = true;
    std::string error;
    Check(l->Open(options, &error), "the line does not listen");
    return l;
  }();
  return *line;
}

uint16_t Port() {
  const std::string where = Line().Where();
  return static_cast<uint16_t>(std::atoi(where.substr(where.rfind(':') + 1).c_str()));
}

// The terminal's end: what it has received so far, and whether the printer hung up.
struct Terminal {
  int fd = -1;
  int line_end = -1;  // the line's socket of this connection, in this same process
  uint64_t sent = 0;
  std::string received;

  void Drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        received.append(buffer, static_cast<size_t>(n));
        continue;
      }
      return;
    }
  }
  void Send(const uint8_t* bytes, size_t n) {
    while (n > 0) {
      const ssize_t sent = send(fd, bytes, n, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      Check(sent > 0, "the terminal cannot send");
      bytes += sent;
      n -= static_cast<size_t>(sent);
      this->sent += static_cast<uint64_t>(sent);
    }
  }
};

// Reads what the line has for the printer until it has nothing more (loopback bytes are there
// once sent; any that come late are read before the terminal is let go).
void Pump(Terminal* terminal, std::string* read) {
  for (int idle = 0; idle < 2;) {
    const int b = Line().ReadByte(0);
    terminal->Drain();
    if (b >= 0) {
      read->push_back(static_cast<char>(b));
      idle = 0;
    } else {
      ++idle;
    }
  }
}

// The line's socket of the terminal's connection: the one whose peer is the terminal.
int LineEnd(int terminal) {
  sockaddr_in mine{};
  socklen_t size = sizeof mine;
  getsockname(terminal, reinterpret_cast<sockaddr*>(&mine), &size);
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_in peer{};
    size = sizeof peer;
    if (fd != terminal && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        peer.sin_family == AF_INET && peer.sin_port == mine.sin_port &&
        peer.sin_addr.s_addr == mine.sin_addr.s_addr) {
      return fd;
    }
  }
  return -1;
}

// Reads until the line has taken every byte the terminal sent and the printer has read what the
// line holds: the same point in the stream whatever the system's timing.
void Settle(Terminal* terminal, std::string* read) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    Pump(terminal, read);
    if (terminal->line_end < 0) terminal->line_end = LineEnd(terminal->fd);
    tcp_info info{};
    socklen_t size = sizeof info;
    int unread = 1;
    if (getsockopt(terminal->line_end, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        ioctl(terminal->line_end, SIOCINQ, &unread) == 0 &&
        info.tcpi_bytes_received == terminal->sent && unread == 0) {
      break;
    }
    Check(std::chrono::steady_clock::now() < give_up,
          "the line does not take the terminal's bytes");
  }
  Pump(terminal, read);
}

// What the printer's end must answer to the terminal's stream, in order.
std::vector<fuzzref::Event> ExpectedAnswers(const fuzzref::Stream& sent, bool* line_changed) {
  std::vector<fuzzref::Event> answers;
  *line_changed = false;
  for (const fuzzref::Event& e : sent.events) {
    if (e.kind == fuzzref::Event::kOption) {
      const uint8_t option = e.b;
      if (e.a == fuzzref::kWill) {
        const bool agreed = option == telnet::kBinary || option == telnet::kComPort;
        answers.push_back(
            {fuzzref::Event::kOption, agreed ? fuzzref::kDo : fuzzref::kDont, option});
      } else if (e.a == fuzzref::kDo) {
        const bool agreed = option == telnet::kBinary;
        answers.push_back(
            {fuzzref::Event::kOption, agreed ? fuzzref::kWill : fuzzref::kWont, option});
      }
    } else if (e.kind == fuzzref::Event::kSub && e.sub.size() >= 2 &&
               static_cast<uint8_t>(e.sub[0]) == telnet::kComPort) {
      *line_changed = true;
      const uint8_t code = static_cast<uint8_t>(e.sub[1]);
      const size_t kept = e.sub.size() < telnet::Decoder::kSubnegotiationRoom
                              ? e.sub.size()
                              : telnet::Decoder::kSubnegotiationRoom;
      if (code == telnet::comport::kSetBaudRate && kept - 2 != telnet::kBaudSize) continue;
      fuzzref::Event answer{fuzzref::Event::kSub};
      answer.sub =
          std::string(1, static_cast<char>(telnet::kComPort)) +
          static_cast<char>(static_cast<uint8_t>(code + telnet::comport::kServerCodeOffset));
      answers.push_back(answer);
    }
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = data[0] == 0 ? size : data[0];
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;
  const uint16_t port = Port();

  // Each terminal from another loopback address (127.1.0.1 on), its port chosen at the connect, so
  // that a port is not asked for again while the line may still hold its last connection.
  static uint32_t next_address = 0;
  Terminal terminal;
  terminal.fd = socket(AF_INET, SOCK_STREAM, 0);
  Check(terminal.fd >= 0, "no socket");
  const int on = 1;
  setsockopt(terminal.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7F010001u + next_address++ % 60000u);
  bind(terminal.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The engine's timer may interrupt the connect, which then goes on by itself.
  if (connect(terminal.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    if (error == EINTR) {
      pollfd wait{terminal.fd, POLLOUT, 0};
      while (poll(&wait, 1, 5000) < 0 && errno == EINTR) {
      }
      socklen_t size = sizeof error;
      getsockopt(terminal.fd, SOL_SOCKET, SO_ERROR, &error, &size);
    }
    if (error != 0) {
      errno = error;
      std::perror("fuzz_sim_line: connect");
      Check(false, "the terminal cannot connect");
    }
  }

  const int no_delay = 1;  // each piece goes at once, as it is given
  setsockopt(terminal.fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);

  std::string read;
  Settle(&terminal, &read);  // the line takes the terminal
  for (size_t at = 0; at < length; at += piece) {
    terminal.Send(stream + at, piece < length - at ? piece : length - at);
    Settle(&terminal, &read);
  }
  // The printer answers with what it read; once the terminal has all the line wrote, it hangs up
  // with a reset (no connection left in TIME_WAIT, so that thousands of inputs a second use up no
  // ports), which the line sees before it takes the next terminal.
  std::atomic<bool> stop{false};
  Check(Line().Write(read, stop), "the printer's answer does not go");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Acknowledged at once, so that the line's end sends what it holds back for an acknowledgement.
    const int quick = 1;
    setsockopt(terminal.fd, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
    terminal.Drain();
    tcp_info info{};
    socklen_t size = sizeof info;
    int unacknowledged = 0;  // written by the line and not yet acknowledged, sent or not
    getsockopt(terminal.line_end, IPPROTO_TCP, TCP_INFO, &info, &size);
    ioctl(terminal.line_end, SIOCOUTQ, &unacknowledged);
    if (unacknowledged == 0 && terminal.received.size() >= info.tcpi_bytes_acked) break;
    Check(std::chrono::steady_clock::now() < give_up, "what the line sent does not arrive");
  }
  const linger reset{1, 0};
  setsockopt(terminal.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(terminal.fd);

  const fuzzref::Stream sent = fuzzref::Read(stream, length);
  bool line_changed = false;
  const std::vector<fuzzref::Event> want = ExpectedAnswers(sent, &line_changed);
  // The printer read the terminal's data bytes, in order: all of them while the line stayed set.
  if (line_changed) {
    size_t next = 0;
    for (char c : read) {
      next = sent.data.find(c, next);
      Check(next != std::string::npos, "the printer read a byte the terminal did not send");
      ++next;
    }
  } else {
    Check(read == sent.data, "the printer read otherwise than the terminal sent");
  }

  const fuzzref::Stream got = fuzzref::Read(terminal.received);
  Check(got.used == terminal.received.size(), "the terminal received a broken stream");
  size_t answers = 0;
  for (const fuzzref::Event& e : got.events) {
    if (e.kind == fuzzref::Event::kData) continue;
    Check(answers < want.size(), "an answer nothing asked for, or one sent twice");
    const fuzzref::Event& w = want[answers++];
    Check(e.kind == w.kind, "an answer of another kind");
    if (e.kind == fuzzref::Event::kOption) {
      Check(e.a == w.a && e.b == w.b, "an option answered otherwise");
    } else {
      Check(e.sub.size() >= 2 && e.sub.compare(0, 2, w.sub) == 0,
            "a COM port command acknowledged otherwise");
    }
  }
  Check(answers == want.size(), "a request was not answered");
  Check(got.data == read, "the printer's answer arrives otherwise than it was sent");
  return 0;
}
