#include "ser2net_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace bench {

namespace {

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool Ser2netFront::Start(const std::string& device, const std::string& dir, std::string* why) {
  Stop();
  if (access(kSer2net, X_OK) != 0) {
    *why = "ser2net missing";
    return false;
  }
  raw_ = FreeLoopbackPort();
  telnet_ = FreeLoopbackPort();
  const std::string config = dir + "/ser2net.yaml";
  // chardelay off: ser2net sends what the printer answers at once instead of waiting for the
  // time of two more characters (2 ms at 9600 baud) in case more come, as the port map's
  // documentation advises for a printer.
  std::ofstream(config) << "connection: &raw\n  accepter: tcp,127.0.0.1," << raw_
                        << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n"
                        << "connection: &rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1,"
                        << telnet_ << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n";
  std::ofstream(dir + "/settings.ini", std::ios::trunc)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM5=tcp://127.0.0.1:"
      << raw_ << "\nCOM6=rfc2217://127.0.0.1:" << telnet_ << "\nCOM8=tcp://127.0.0.1:" << raw_
      << "?hold\nCOM9=rfc2217://127.0.0.1:" << telnet_ << "?hold\n";
  server_ = fork();
  if (server_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(kSer2net, "ser2net", "-n", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool ready = false;
  for (int i = 0; i < 100 && !(ready = AcceptsConnections(raw_) && AcceptsConnections(telnet_));
       ++i) {
    usleep(50000);
  }
  // The probes above held the line for a moment; let the server let it go.
  usleep(100000);
  if (!ready) {
    *why = "ser2net did not take connections within 5 s";
    Stop();
  }
  return ready;
}

void Ser2netFront::Stop() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

}  // namespace bench
