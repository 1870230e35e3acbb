// tamrisk_fake_server: a hostile or broken serial device server on 127.0.0.1, for the network
// link's tests (on Linux and, through Wine, for the Windows builds).
//
//   tamrisk_fake_server MODE PORT_FILE SECONDS LOG
//
// Listens on a free port of 127.0.0.1, writes its number to PORT_FILE, serves one connection at a
// time and stops by itself after SECONDS (or when the test ends it). At every connection's end it
// rewrites LOG: "connections N", then the bytes the last connection sent, in hex.
//
// Modes (Telnet ones answer the first COM port command as an RFC 2217 server does, unless said):
//   flood    answers the COM port, then sends IAC DO 24 without end and never reads again
//   busyraw  "Port already in use\r\n", then hangs up a moment later (a raw server held by another
//            terminal)
//   busyraw1 the same from the second connection on; the first is a printer's (the driver's open)
//   busytel  the same on a Telnet accepter: never answers the COM port
//   dont44   refuses the COM port option (IAC DONT 44)
//   predata  sends 5000 bytes of line data before the COM port answer; then answers every frame
//   do24     sends 100 IAC DO 24 before the COM port answer; then answers every frame
//   raw      a raw printer: answers every frame with '!'
//   heldbusy a raw printer on the first connection, which it ends 100 ms after answering two
//            frames (an idle time-out, another terminal taking the printer); later connections get the busy
//            text and the hang-up at once, as busyraw
//   heldbusylate  the same, but later connections get the text and the hang-up only once the
//            terminal has sent something, in one packet (as ecfsim --listen)
//   silent   a raw printer that answers the first two frames of every connection, then forwards
//            nothing more, either way, and keeps the connection (a middlebox that forgot the
//            session); a new connection is served meanwhile
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads what comes within ms into *seen; false when the client closed.
bool Take(int fd, int ms, std::string* seen) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  seen->append(buffer, static_cast<size_t>(n));
  return true;
}

const std::string kComPortAnswer("\xff\xfa\x2c\x65\x00\x00\x25\x80\xff\xf0", 10);
const std::string kDo24("\xff\xfd\x18", 3);

// Waits for the client's first bytes (its greeting and line settings).
bool Greeted(int fd, std::string* seen, double end) {
  while (seen->empty() && Now() < end) {
    if (!Take(fd, 50, seen)) return false;
  }
  return !seen->empty();
}

// Answers every frame (ESC) with '!' until the client hangs up, or until it has answered limit
// frames (then true).
bool Printer(int fd, std::string* seen, double end, int limit = -1) {
  size_t answered = 0;
  int frames = 0;
  while (Now() < end) {
    if (!Take(fd, 50, seen)) return false;
    for (; answered < seen->size(); ++answered) {
      if ((*seen)[answered] != '\x1b') continue;
      if (!SendAll(fd, "!")) return false;
      if (++frames == limit) return true;
    }
  }
  return false;
}

const std::string kBusy = "Port already in use\r\n";

// Serves one connection; true when the connection is to stay open (and silent) after it.
bool Serve(const std::string& mode, int connection, int fd, std::string* seen, double end) {
  if (mode == "busyraw1" && connection == 1) {
    Printer(fd, seen, end);
    return false;
  }
  if (mode == "raw") {
    Printer(fd, seen, end);
    return false;
  }
  if (mode == "silent") return Printer(fd, seen, end, 2);
  if ((mode == "heldbusy" || mode == "heldbusylate") && connection == 1) {
    // A moment after the second answer, as a server's idle time-out would.
    if (Printer(fd, seen, end, 2)) usleep(100 * 1000);
    return false;
  }
  if (mode == "heldbusylate") {
    while (seen->empty() && Now() < end && Take(fd, 50, seen)) {
    }
    SendAll(fd, kBusy);
    return false;
  }

  if (mode == "busyraw" || mode == "busyraw1" || mode == "busytel" || mode == "heldbusy") {
    SendAll(fd, kBusy);
    usleep(150);
    return false;
  }
  if (mode == "dont44") {
    SendAll(fd, "\xff\xfe\x2c");
    Take(fd, 200, seen);
    return false;
  }
  if (mode == "predata") SendAll(fd, std::string(5000, 'x'));
  if (mode == "do24") {
    std::string requests;
    for (int i = 0; i < 100; ++i) requests += kDo24;
    SendAll(fd, requests);
  }
  if (!Greeted(fd, seen, end) || !SendAll(fd, kComPortAnswer)) return false;
  if (mode != "flood") {
    Printer(fd, seen, end);
    return false;
  }
  // Requests without end, never reading: the client's answers fill its own send buffer.
  const std::string burst = [] {
    std::string b;
    for (int i = 0; i < 1000; ++i) b += kDo24;
    return b;
  }();
  while (Now() < end) {
    pollfd p{fd, POLLOUT | POLLRDHUP, 0};
    if (poll(&p, 1, 50) < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return false;
    if ((p.revents & POLLOUT) != 0 &&
        send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
      return false;
    }
  }
  return false;
}

// Written aside and renamed, so that a reader sees the log whole.
void WriteLog(const char* path, int connections, const std::string& seen) {
  const std::string partial = std::string(path) + ".part";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "connections %d\n", connections);
  for (unsigned char c : seen) std::fprintf(out, "%02x", c);
  std::fprintf(out, "\n");
  std::fclose(out);
  std::rename(partial.c_str(), path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tamrisk_fake_server MODE PORT_FILE SECONDS LOG\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argv[1];
  const double end = Now() + std::atof(argv[3]);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    return 1;
  }
  const std::string port_file = argv[2];
  const std::string partial = port_file + ".part";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d\n", ntohs(a.sin_port));
  std::fclose(out);
  std::rename(partial.c_str(), port_file.c_str());  // whole or not there
  int connections = 0;
  std::vector<int> silent;
  WriteLog(argv[4], 0, "");
  while (Now() < end) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections;
    std::string seen;
    if (Serve(mode, connections, fd, &seen, end)) {
      silent.push_back(fd);  // kept open, never read again
    } else {
      close(fd);
    }
    WriteLog(argv[4], connections, seen);
  }
  for (int fd : silent) close(fd);
  close(listener);
  return 0;
}
