// The simulated printer's worker thread: std::thread on POSIX (posix/worker_thread_posix.cpp), a
// Win32 thread on Windows (win32/worker_thread_win32.cpp), where the compiler's library (MinGW's
// win32 thread model) may have no std::thread.
#pragma once

#include <functional>
#include <memory>

namespace ecfsim {

class WorkerThread {
 public:
  WorkerThread();
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a new thread. The previous one must have been joined.
  void Start(std::function<void()> body);
  // Waits for the thread to end; nothing when none runs.
  void Join();

 private:
  struct Running;  // the system's thread
  std::unique_ptr<Running> running_;
};

}  // namespace ecfsim
