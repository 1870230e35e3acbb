// Row 10: the status exchange with the simulator's page open and reading every event
// (ecfsim --web) against a printer without a page, round by round in one run (page_bench.cpp).
#include "rows.h"

#include <cmath>

#include "page_bench.h"

namespace bench {

void PageRow(const Options& o) {
  const std::string n = std::to_string(o.exchanges);
  RowRounds rounds;
  int run = 0;
  const PageFigures f = MeasurePage(o.rounds, [&](const std::string& device) {
    ChildResult r = Run({o.peer, "mix", o.library, device, n, "10"});
    return rounds.Take(r, run++ / 2) ? r.values["us"] : NAN;
  });
  const char* figure = "ecf_EstadoImpressora with the page open, every event read";
  if (rounds.failed()) {
    AddFailedRow("10", figure, "<= 1.05", rounds.failure);
    return;
  }
  if (!f.error.empty()) {
    AddRow({"10", figure, "n/a (" + f.error + ")", "-", "-", "<= 1.05", "-"});
    return;
  }
  const double ratio = Median(f.ratio);
  AddRow({"10", figure, Fmt("%.1f us", Median(f.with_page)),
          "no page " + Fmt("%.1f us", Median(f.without)), Fmt("%.3f", ratio), "<= 1.05",
          Met(!std::isnan(ratio), ratio <= 1.05)});
  AddRow({"10", "frame events the page read of the frames taken",
          Fmt("%.0f", static_cast<double>(f.events_read)) + " of " +
              Fmt("%.0f", static_cast<double>(f.frames)),
          "dropped " + Fmt("%.0f", static_cast<double>(f.events_dropped)), "-", "all",
          Met(true, f.events_read == f.frames)});
}

}  // namespace bench
