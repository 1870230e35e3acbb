/*
 * Starts a body on a _beginthreadex thread and waits for it in Join. The heap copy of the body
 * passes to the new thread, which frees it after running.
 */
#include <windows.h>
#include <process.h>

#include "os/worker_thread.h"

namespace ecfsim {

namespace {

unsigned __stdcall Run(void* body) {
  std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
  (*run)();
  return 0;
}

}  // namespace

struct WorkerThread::Running {
  HANDLE handle = nullptr;
};

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start(std::function<void()> body) {
  running_ = std::make_unique<Running>();
  auto run = std::make_unique<std::function<void()>>(std::move(body));
  running_->handle =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, run.get(), 0, nullptr));
  // Released only on success; if the thread failed to start, run still owns the body and frees it.
  if (running_->handle != nullptr) run.release();
}

void WorkerThread::Join() {
  if (running_ && running_->handle != nullptr) {
    WaitForSingleObject(running_->handle, INFINITE);
    CloseHandle(running_->handle);
  }
  running_.reset();
}

}  // namespace ecfsim
