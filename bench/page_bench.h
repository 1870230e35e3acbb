// The simulator's page at work beside a status exchange: the same exchanges against a printer
// whose page (ecfsim --web) is open and reading every event, and against one without a page,
// round by round in one run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct PageFigures {
  std::vector<double> with_page, without, ratio;  // microseconds per exchange, and their ratio
  uint64_t frames = 0;                            // frames the printer with the page took
  uint64_t events_read = 0;                       // frame events its page read
  uint64_t events_dropped = 0;
  std::string error;  // why nothing was measured
};

// measure(device) runs the exchanges against the printer on device: microseconds per exchange,
// or NaN when it failed.
PageFigures MeasurePage(int rounds, const std::function<double(const std::string&)>& measure);

}  // namespace bench
