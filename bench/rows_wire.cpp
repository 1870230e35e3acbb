// Row 3: a 20-item receipt at 9600 baud against the wire time of its frames, and the same frames
// sent by the bare exchange.
#include "rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace bench {

void WireRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
              const std::string& dir) {
  std::vector<double> elapsed, wire, ratio, bare_elapsed, bare_ratio;
  printer.SetPacing(true);
  const int rounds = std::max(1, std::min(o.rounds, 3));
  const std::string frames_file = dir + "/receipt.hex";
  RowRounds driver_rounds, bare_rounds;
  for (int round = 0; round < rounds; ++round) {
    const size_t before = printer.FrameCount();
    ChildResult r = Run({o.peer, "receipt", o.library, device, "0"});
    if (!driver_rounds.Take(r, round)) continue;
    // The first frame is the peer's warm-up status exchange.
    const size_t count = static_cast<size_t>(r.values["commands"]);
    const double w = WireSeconds(printer, before + 1, count);
    elapsed.push_back(r.values["seconds"]);
    wire.push_back(w);
    ratio.push_back(r.values["seconds"] / w);
    // The same frames sent by the bare exchange: what the simulated line and this machine's
    // scheduling add by themselves.
    {
      const std::vector<std::string> frames = printer.Frames();
      std::ofstream out(frames_file, std::ios::trunc);
      for (size_t i = before + 1; i < before + 1 + count && i < frames.size(); ++i) {
        for (unsigned char c : frames[i]) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", c);
          out << hex;
        }
        out << "\n";
      }
    }
    ChildResult b = Run({o.peer, "frames", device, frames_file});
    if (bare_rounds.Take(b, round)) {
      bare_elapsed.push_back(b.values["seconds"]);
      bare_ratio.push_back(b.values["seconds"] / w);
    }
  }
  printer.SetPacing(false);
  if (driver_rounds.failed() || bare_rounds.failed()) {
    const std::string& failure =
        driver_rounds.failed() ? driver_rounds.failure : bare_rounds.failure;
    AddFailedRow("3", "20-item receipt at 9600 baud (25 frames)", "<= 1.02", failure);
    AddFailedRow("3", "the same frames by the bare exchange", "-", failure);
    return;
  }
  const double q = Median(ratio);
  AddRow({"3", "20-item receipt at 9600 baud (25 frames)", Fmt("%.3f s", Median(elapsed)),
          "wire time " + Fmt("%.3f s", Median(wire)), Fmt("%.4f", q), "<= 1.02",
          Met(!std::isnan(q), q <= 1.02)});
  AddRow({"3", "the same frames by the bare exchange", Fmt("%.3f s", Median(bare_elapsed)),
          "wire time " + Fmt("%.3f s", Median(wire)), Fmt("%.4f", Median(bare_ratio)), "-", "-"});
}

}  // namespace bench
