// The simulated printer's worker thread: std::thread, or the Win32 thread where the compiler's
// library (MinGW's win32 thread model) cannot start one.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)
#include <windows.h>
#include <process.h>
#define ECFSIM_WIN32_THREAD 1
#endif

namespace ecfsim {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a new thread. The previous one must have been joined.
  void Start(std::function<void()> body) {
#ifdef ECFSIM_WIN32_THREAD
    auto run = std::make_unique<std::function<void()>>(std::move(body));
    handle_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, run.get(), 0, nullptr));
    if (handle_ != nullptr) run.release();
#else
    thread_ = std::thread(std::move(body));
#endif
  }
  // Waits for the thread to end; nothing when none runs.
  void Join() {
#ifdef ECFSIM_WIN32_THREAD
    if (handle_ == nullptr) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
#else
    if (thread_.joinable()) thread_.join();
#endif
  }

 private:
#ifdef ECFSIM_WIN32_THREAD
  static unsigned __stdcall Run(void* body) {
    std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
    (*run)();
    return 0;
  }
  HANDLE handle_ = nullptr;
#else
  std::thread thread_;
#endif
};

}  // namespace ecfsim
