/*
 * Start hands the body to a std::thread kept in running_. Join, which the destructor also runs,
 * waits for that thread and then empties running_; it does nothing when nothing is running.
 */
#include <thread>

#include "os/worker_thread.h"

namespace ecfsim {

struct WorkerThread::Running {
  std::thread thread;
};

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start(std::function<void()> body) {
  running_ = std::make_unique<Running>();
  running_->thread = std::thread(std::move(body));
}

void WorkerThread::Join() {
  if (running_ && running_->thread.joinable()) running_->thread.join();
  running_.reset();
}

}  // namespace ecfsim
