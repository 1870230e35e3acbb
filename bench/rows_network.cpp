// Rows 8 and 9: the network link through ser2net on 127.0.0.1 in front of the simulated printer
// (raw TCP and RFC 2217, per command and held), and the simulated printer listening itself.
#include "rows.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "net/port_entry.h"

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

// The network link through ser2net on 127.0.0.1 in front of the simulated printer: a status
// exchange over raw TCP and over RFC 2217 against the bare TCP exchange through the same server,
// and the 20-item receipt through the server at 9600 baud against its wire time.
void NetworkRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  const char* ser2net = "/usr/sbin/ser2net";
  if (!Executable(ser2net)) {
    AddRow({"8", "network link through ser2net", "n/a (ser2net missing)", "-", "-", "-", "-"});
    return;
  }
  const int raw = FreeLoopbackPort(), telnet = FreeLoopbackPort();
  const std::string config = dir + "/ser2net.yaml";
  // chardelay off: ser2net sends what the printer answers at once instead of waiting for the
  // time of two more characters (2 ms at 9600 baud) in case more come, as the port map's
  // documentation advises for a printer.
  std::ofstream(config) << "connection: &raw\n  accepter: tcp,127.0.0.1," << raw
                        << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n"
                        << "connection: &rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1,"
                        << telnet << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n";
  std::ofstream(dir + "/settings.ini", std::ios::trunc)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM5=tcp://127.0.0.1:" << raw
      << "\nCOM6=rfc2217://127.0.0.1:" << telnet << "\nCOM8=tcp://127.0.0.1:" << raw
      << "?hold\nCOM9=rfc2217://127.0.0.1:" << telnet << "?hold\n";
  const pid_t server = fork();
  if (server == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(ser2net, "ser2net", "-n", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100 && !(AcceptsConnections(raw) && AcceptsConnections(telnet)); ++i) {
    usleep(50000);
  }
  usleep(100000);

  const std::string n = std::to_string(std::max(20, o.exchanges / 10));
  // The bare exchange goes to the same accepter as the driver: two accepters in front of one
  // device refuse each other's clients while either is letting its last connection go.
  const struct {
    const char* name;
    const char* mode;
    int bare_port;
  } kModes[] = {{"COM5", "raw TCP", raw}, {"COM6", "RFC 2217", -telnet}};
  // A status row (the peer's exchanges against its bare exchange) and its allocation row.
  auto status_rows = [&](const char* name, int bare_port, const char* kind,
                         const std::string& exchanges, const std::string& figure,
                         const std::string& allocation_figure, const std::string& baseline,
                         double goal) {
    std::vector<double> ratio, driver, bare;
    long allocations = 0;
    for (int round = 0; round < o.rounds; ++round) {
      ChildResult r = Run({o.peer, kind, o.library, name, std::to_string(bare_port), n, exchanges});
      if (!r.ok) continue;
      driver.push_back(r.values["us"]);
      bare.push_back(r.values["bare_us"]);
      ratio.push_back(r.values["us"] / r.values["bare_us"]);
      allocations += static_cast<long>(r.values["allocations"]);
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.1f us", Median(driver)), baseline + Fmt("%.1f us", Median(bare)),
            Fmt("%.3f", q), Fmt("<= %.1f", goal), Met(!std::isnan(q), q <= goal)});
    AddRow({"8", allocation_figure, Fmt("%.0f", static_cast<double>(allocations)), "-", "-", "0",
            Met(true, allocations == 0)});
  };
  for (const auto& m : kModes) {
    status_rows(m.name, m.bare_port, "netmix", "10",
                std::string("ecf_EstadoImpressora over ") + m.mode + " (ser2net)",
                std::string("heap allocations per command, ") + m.mode, "bare TCP exchange ", 1.2);
  }

  // Held connections: one connection from the driver's open to its close, on each side.
  const struct {
    const char* name;
    const char* mode;
    int bare_port;
  } kHeld[] = {{"COM8", "raw TCP", raw}, {"COM9", "RFC 2217", -telnet}};
  for (const auto& m : kHeld) {
    status_rows(m.name, m.bare_port, "netheld", std::to_string(std::max(20, o.exchanges / 20)),
                std::string("ecf_EstadoImpressora, held ") + m.mode + " (ser2net)",
                std::string("heap allocations per command, held ") + m.mode,
                "bare held TCP exchange ", 1.1);
  }

  printer.SetPacing(true);
  // The 20-item receipt through one entry of the map against its wire time.
  auto receipt_row = [&](const char* name, const std::string& figure, double goal) {
    std::vector<double> ratio;
    std::vector<double> elapsed, wire;
    for (int round = 0; round < std::max(1, std::min(o.rounds, 3)); ++round) {
      const size_t before = printer.FrameCount();
      ChildResult r = Run({o.peer, "receipt", o.library, name, "0"});
      if (!r.ok || r.values["failures"] != 0) continue;
      const double w = WireSeconds(printer, before + 1, static_cast<size_t>(r.values["commands"]));
      elapsed.push_back(r.values["seconds"]);
      wire.push_back(w);
      ratio.push_back(r.values["seconds"] / w);
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.3f s", Median(elapsed)), "wire time " + Fmt("%.3f s", Median(wire)),
            Fmt("%.4f", q), Fmt("<= %.2f", goal), Met(!std::isnan(q), q <= goal)});
  };
  for (const auto& m : kHeld) {
    receipt_row(m.name, std::string("20-item receipt, held ") + m.mode + " at 9600 baud", 1.03);
  }
  for (const auto& m : kModes) {
    receipt_row(m.name, std::string("20-item receipt over ") + m.mode + " at 9600 baud", 1.02);
  }
  printer.SetPacing(false);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

// The simulated printer listening on 127.0.0.1 itself (ecfsim --listen, raw), reached through the
// port map, against the same status exchange over its pseudo-terminal, round by round in one run.
void ListenRow(const Options& o, const std::string& device, const std::string& dir) {
  ecfsim::SimPrinter listening;
  ecfsim::ListenOptions options;
  options.port = 0;
  listening.Listen(options);
  std::string error;
  if (!listening.Start(&error)) {
    AddRow({"9", "ecf_EstadoImpressora through ecfsim --listen", "n/a (" + error + ")", "-", "-",
            "-", "-"});
    return;
  }
  const std::string entry = listening.device_path();
  tamrisk::PortTarget target;
  tamrisk::ParsePortTarget(entry.c_str(), &target, nullptr);
  const int port = target.port;
  std::ofstream(dir + "/settings.ini", std::ios::trunc)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM9=" << entry << "\n";
  const std::string n = std::to_string(std::max(20, o.exchanges / 10));
  std::vector<double> tcp, pty, ratio;
  for (int round = 0; round < o.rounds; ++round) {
    ChildResult t = Run({o.peer, "netmix", o.library, "COM9", std::to_string(port), n, "10"});
    ChildResult p = Run({o.peer, "mix", o.library, device, n, "10"});
    if (!t.ok || !p.ok) continue;
    tcp.push_back(t.values["us"]);
    pty.push_back(p.values["us"]);
    ratio.push_back(t.values["us"] / p.values["us"]);
    std::fprintf(stderr, "  round %d: --listen %.1f us, pseudo-terminal %.1f us\n", round + 1,
                 t.values["us"], p.values["us"]);
  }
  listening.Stop();
  AddRow({"9", "ecf_EstadoImpressora through ecfsim --listen (raw TCP)",
          Fmt("%.1f us", Median(tcp)), "pseudo-terminal " + Fmt("%.1f us", Median(pty)),
          Fmt("%.3f", Median(ratio)), "-", "-"});
}

}  // namespace bench
