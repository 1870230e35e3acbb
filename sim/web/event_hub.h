// The frames on their way from the printer's thread to the page's. The printer only appends to a
// list under a lock that nobody holds for longer than a swap, and wakes the page's thread once
// per batch; it never waits for the page, its clients or their sockets.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "printer/frame_observer.h"

namespace ecfsim::web {

class EventHub : public FrameObserver {
 public:
  // Called (on the printer's thread, under the hub's lock) when a frame comes to an empty list.
  using Wake = std::function<void()>;

  void FrameDone(FrameEvent event) override;
  void SetWake(Wake wake);
  // Every frame since the last call; the next frame wakes again.
  std::vector<FrameEvent> Take();
  // No more wakes, and frames from now on are dropped: the page is going away.
  void Detach();

 private:
  std::mutex mutex_;
  std::vector<FrameEvent> pending_;
  bool woken_ = false;
  bool detached_ = false;
  Wake wake_;
};

}  // namespace ecfsim::web
