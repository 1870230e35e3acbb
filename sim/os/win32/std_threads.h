// std::mutex and std::condition_variable for a MinGW compiler built with the win32 thread model,
// whose library leaves them out (threads themselves are started by os/worker_thread.h). Given to
// every source of the simulated printer on Windows (a forced include), so that its code is the
// same on every system. It uses Vista's
// condition variables: the simulated printer is a developer's tool, not the driver that must
// still load on XP. A library that has its own (the posix thread model) is used as it is.
#pragma once

#include <mutex>

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)

// Winsock first: it must come before windows.h in every file that uses it.
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>

namespace std {

class mutex {
 public:
  mutex() { InitializeCriticalSection(&section_); }
  ~mutex() { DeleteCriticalSection(&section_); }
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;
  void lock() { EnterCriticalSection(&section_); }
  bool try_lock() { return TryEnterCriticalSection(&section_) != 0; }
  void unlock() { LeaveCriticalSection(&section_); }
  CRITICAL_SECTION* native_handle() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

class condition_variable {
 public:
  condition_variable() { InitializeConditionVariable(&variable_); }
  condition_variable(const condition_variable&) = delete;
  condition_variable& operator=(const condition_variable&) = delete;
  void notify_one() { WakeConditionVariable(&variable_); }
  void notify_all() { WakeAllConditionVariable(&variable_); }
  void wait(unique_lock<mutex>& lock) {
    SleepConditionVariableCS(&variable_, lock.mutex()->native_handle(), INFINITE);
  }
  template <class Predicate>
  void wait(unique_lock<mutex>& lock, Predicate done) {
    while (!done()) wait(lock);
  }
  template <class Rep, class Period, class Predicate>
  bool wait_for(unique_lock<mutex>& lock, const chrono::duration<Rep, Period>& time,
                Predicate done) {
    const auto end = chrono::steady_clock::now() + time;
    while (!done()) {
      const auto left =
          chrono::duration_cast<chrono::milliseconds>(end - chrono::steady_clock::now()).count();
      if (left <= 0) return done();
      SleepConditionVariableCS(&variable_, lock.mutex()->native_handle(), static_cast<DWORD>(left));
    }
    return true;
  }

 private:
  CONDITION_VARIABLE variable_;
};

}  // namespace std

#endif
