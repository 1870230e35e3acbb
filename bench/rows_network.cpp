// Rows 8 and 9: the network link through ser2net on 127.0.0.1 in front of the simulated printer
// (raw TCP and RFC 2217, per command and held), and the simulated printer listening itself.
#include "rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "net/port_entry.h"
#include "ser2net_front.h"

namespace bench {

// The network link through ser2net on 127.0.0.1 in front of the simulated printer: a status
// exchange over raw TCP and over RFC 2217 against the bare TCP exchange through the same server,
// and the 20-item receipt through the server at 9600 baud against its wire time.
void NetworkRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  Ser2netFront front;
  std::string why;
  if (!front.Start(device, dir, &why)) {
    AddRow({"8", "network link through ser2net", "n/a (" + why + ")", "-", "-", "-", "-"});
    return;
  }
  const int raw = front.raw_port(), telnet = front.telnet_port();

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
    RowRounds rounds;
    for (int round = 0; round < o.rounds; ++round) {
      ChildResult r = Run({o.peer, kind, o.library, name, std::to_string(bare_port), n, exchanges});
      if (!rounds.Take(r, round)) continue;
      driver.push_back(r.values["us"]);
      bare.push_back(r.values["bare_us"]);
      ratio.push_back(r.values["us"] / r.values["bare_us"]);
      allocations += static_cast<long>(r.values["allocations"]);
    }
    const std::string goal_text = Fmt("<= %.1f", goal);
    if (rounds.failed()) {
      AddFailedRow("8", figure, goal_text, rounds.failure);
      AddFailedRow("8", allocation_figure, "0", rounds.failure);
      return;
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.1f us", Median(driver)), baseline + Fmt("%.1f us", Median(bare)),
            Fmt("%.3f", q), goal_text, Met(!std::isnan(q), q <= goal)});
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
    RowRounds rounds;
    for (int round = 0; round < std::max(1, std::min(o.rounds, 3)); ++round) {
      const size_t before = printer.FrameCount();
      ChildResult r = Run({o.peer, "receipt", o.library, name, "0"});
      if (!rounds.Take(r, round)) continue;
      const double w = WireSeconds(printer, before + 1, static_cast<size_t>(r.values["commands"]));
      elapsed.push_back(r.values["seconds"]);
      wire.push_back(w);
      ratio.push_back(r.values["seconds"] / w);
    }
    const std::string goal_text = Fmt("<= %.2f", goal);
    if (rounds.failed()) {
      AddFailedRow("8", figure, goal_text, rounds.failure);
      return;
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.3f s", Median(elapsed)), "wire time " + Fmt("%.3f s", Median(wire)),
            Fmt("%.4f", q), goal_text, Met(!std::isnan(q), q <= goal)});
  };
  for (const auto& m : kHeld) {
    receipt_row(m.name, std::string("20-item receipt, held ") + m.mode + " at 9600 baud", 1.03);
  }
  for (const auto& m : kModes) {
    receipt_row(m.name, std::string("20-item receipt over ") + m.mode + " at 9600 baud", 1.02);
  }
  printer.SetPacing(false);
  front.Stop();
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
  RowRounds rounds;
  for (int round = 0; round < o.rounds; ++round) {
    ChildResult t = Run({o.peer, "netmix", o.library, "COM9", std::to_string(port), n, "10"});
    ChildResult p = Run({o.peer, "mix", o.library, device, n, "10"});
    if (!rounds.Take(t, round) || !rounds.Take(p, round)) continue;
    tcp.push_back(t.values["us"]);
    pty.push_back(p.values["us"]);
    ratio.push_back(t.values["us"] / p.values["us"]);
    std::fprintf(stderr, "  round %d: --listen %.1f us, pseudo-terminal %.1f us\n", round + 1,
                 t.values["us"], p.values["us"]);
  }
  listening.Stop();
  if (rounds.failed()) {
    AddFailedRow("9", "ecf_EstadoImpressora through ecfsim --listen (raw TCP)", "-",
                 rounds.failure);
    return;
  }
  AddRow({"9", "ecf_EstadoImpressora through ecfsim --listen (raw TCP)",
          Fmt("%.1f us", Median(tcp)), "pseudo-terminal " + Fmt("%.1f us", Median(pty)),
          Fmt("%.3f", Median(ratio)), "-", "-"});
}

}  // namespace bench
