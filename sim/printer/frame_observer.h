// What the printer did with each frame, for whoever watches it as it happens (the simulator's
// page, sim/web): told on the printer's worker thread right after the frame is answered.
#pragma once

#include <chrono>
#include <string>

#include "printer/faults.h"

namespace ecfsim {

struct FrameEvent {
  std::chrono::system_clock::time_point arrived;  // when the frame was whole
  std::string frame;
  // The bytes answered. For a lost reply, those that were not sent; empty when the printer did
  // not answer (silence, a hang-up, stopping).
  std::string reply;
  std::string roll;  // what the frame printed
  Plan plan;         // what the faults made of it
};

class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Must return at once, never waiting for anything slow: the printer takes no frame meanwhile.
  virtual void FrameDone(FrameEvent event) = 0;
};

}  // namespace ecfsim
