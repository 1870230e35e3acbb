/*
 * Gathers frame events from the printer's thread into a locked list. The first event after each
 * Take calls the wake callback once. Take swaps the whole list out, and after Detach every event
 * is thrown away.
 */
#include "web/event_hub.h"

namespace ecfsim::web {

void EventHub::FrameDone(FrameEvent event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (detached_) return;
  pending_.push_back(std::move(event));
  // woken_ stays set until Take, so the rest of a batch only appends; with no wake set, events
  // still pile up for the next Take.
  if (woken_ || !wake_) return;
  woken_ = true;
  wake_();
}

void EventHub::SetWake(Wake wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

std::vector<FrameEvent> EventHub::Take() {
  std::vector<FrameEvent> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  taken.swap(pending_);
  woken_ = false;
  return taken;
}

void EventHub::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  detached_ = true;
  wake_ = nullptr;
  pending_.clear();
}

}  // namespace ecfsim::web
