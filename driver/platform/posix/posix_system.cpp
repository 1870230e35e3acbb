#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "platform/posix/posix_platform.h"
#include "platform/posix/posix_serial.h"
#include "platform/posix/posix_socket.h"

namespace tamrisk {

// RTLD_NOW finds a missing symbol at load rather than at the first call; RTLD_LOCAL keeps the
// library's names out of the way of other libraries in the process.
void* PosixModuleLoader::Load(const char* name) {
  return name != nullptr ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* PosixModuleLoader::Symbol(void* module, const char* name) {
  return (module != nullptr && name != nullptr) ? dlsym(module, name) : nullptr;
}

void PosixModuleLoader::Free(void* module) {
  if (module != nullptr) dlclose(module);
}

std::time_t PosixClock::Now() { return time(nullptr); }

// Seconds and milliseconds come from one reading, so the milliseconds belong to that second.
void PosixClock::LocalNow(LocalStamp* stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &stamp->local);
  stamp->millis = static_cast<int>(now.tv_nsec / 1000000);
}

void PosixClock::SleepMs(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint32_t PosixClock::TickMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec / 1000000));
}

namespace {

pthread_mutex_t g_driver_calls;
pthread_once_t g_driver_calls_once = PTHREAD_ONCE_INIT;
std::atomic<bool> g_driver_calls_made{false};

// Recursive, as a Windows critical section is.
void MakeDriverCallsLock() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&g_driver_calls, &attributes);
  pthread_mutexattr_destroy(&attributes);
  g_driver_calls_made = true;
}

// The descriptors held: each slot holds a descriptor plus one, 0 when free and -1 while it is
// being taken. A handful are open at a time (port, lock, working copy, layout file, trace, capture
// file, settings lock); one that finds no free slot is simply not closed in a child.
struct HeldDescriptor {
  std::atomic<int> fd_plus_one{0};
  int* owner = nullptr;
};
HeldDescriptor g_held[16];
std::atomic<void (*)()> g_fork_child_hook{nullptr};

// The lock of the descriptor windows. The prepare handler of fork() takes it, so that a fork never
// comes while another thread is between an open and its entry in the table, or between the
// removal of an entry and its close; the handlers of the parent and of the child let it go (in the
// child the thread that called fork() holds it, as in the parent).
pthread_mutex_t g_descriptor_window = PTHREAD_MUTEX_INITIALIZER;

void TakeDescriptorWindow() { pthread_mutex_lock(&g_descriptor_window); }
void LetDescriptorWindowGo() { pthread_mutex_unlock(&g_descriptor_window); }

// In the child of a fork(), on its only thread: every descriptor the driver held is closed (the
// parent keeps its own, with their locks), the call lock is made anew (a thread of the parent that
// held it does not exist here), and the core forgets the call that was under way.
void ForgetDriverInChild() {
  LetDescriptorWindowGo();
  for (HeldDescriptor& held : g_held) {
    const int fd_plus_one = held.fd_plus_one.load(std::memory_order_acquire);
    if (fd_plus_one > 0) {
      close(fd_plus_one - 1);
      if (held.owner != nullptr) *held.owner = -1;
    }
    held.owner = nullptr;
    held.fd_plus_one.store(0, std::memory_order_relaxed);
  }
  if (g_driver_calls_made) MakeDriverCallsLock();
  if (void (*forget_call)() = g_fork_child_hook.load()) forget_call();
}

[[maybe_unused]] const int g_fork_handlers =
    pthread_atfork(TakeDescriptorWindow, LetDescriptorWindowGo, ForgetDriverInChild);

}  // namespace

DescriptorWindow::DescriptorWindow() { TakeDescriptorWindow(); }
DescriptorWindow::~DescriptorWindow() { LetDescriptorWindowGo(); }

void SetForkChildHook(void (*forget_call)()) { g_fork_child_hook = forget_call; }

void HoldDescriptor(int fd, int* owner) {
  if (fd < 0) return;
  for (HeldDescriptor& held : g_held) {
    int free_slot = 0;
    if (!held.fd_plus_one.compare_exchange_strong(free_slot, -1)) continue;
    held.owner = owner;
    held.fd_plus_one.store(fd + 1, std::memory_order_release);
    return;
  }
}

void ReleaseDescriptor(int fd) {
  if (fd < 0) return;
  for (HeldDescriptor& held : g_held) {
    int mine = fd + 1;
    if (held.fd_plus_one.compare_exchange_strong(mine, 0)) return;
  }
}

int OpenHeldFile(const char* path, int flags, mode_t mode) {
  DescriptorWindow window;
  const int fd = OpenRegularFile(path, flags, mode);
  const int error = errno;  // the caller may look at why the open failed
  HoldDescriptor(fd);
  errno = error;
  return fd;
}

void CloseHeld(int fd) {
  if (fd < 0) return;
  DescriptorWindow window;
  ReleaseDescriptor(fd);
  close(fd);
}

void LockDriverCalls() {
  pthread_once(&g_driver_calls_once, MakeDriverCallsLock);
  pthread_mutex_lock(&g_driver_calls);
}

void UnlockDriverCalls() { pthread_mutex_unlock(&g_driver_calls); }

namespace {

// The one-shot timeouts: a thread-specific value holding the seconds themselves, so that nothing
// is allocated for them (glibc keeps the first keys of a process in each thread's own record).
// Should the process have no key left, one value shared by all threads stands in.
pthread_key_t g_timeout_key;
bool g_timeout_key_made = false;
pthread_once_t g_timeout_once = PTHREAD_ONCE_INIT;
std::atomic<int32_t> g_shared_timeout{0};

void MakeTimeoutKey() { g_timeout_key_made = pthread_key_create(&g_timeout_key, nullptr) == 0; }

}  // namespace

int32_t ThreadTimeout() {
  pthread_once(&g_timeout_once, MakeTimeoutKey);
  if (!g_timeout_key_made) return g_shared_timeout.load();
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(pthread_getspecific(g_timeout_key)));
}

void SetThreadTimeout(int32_t seconds) {
  pthread_once(&g_timeout_once, MakeTimeoutKey);
  if (!g_timeout_key_made) {
    g_shared_timeout = seconds;
    return;
  }
  pthread_setspecific(g_timeout_key, reinterpret_cast<void*>(static_cast<intptr_t>(seconds)));
}

// One object of T in static storage, constructed on first use and never destroyed: the driver's
// static serial object may still close its port during static destruction, after function-local
// statics would already be gone. Static storage rather than the heap, so that a library unloaded
// by its caller leaves nothing allocated behind.
template <typename T>
T* Immortal() {
  alignas(T) static unsigned char storage[sizeof(T)];
  return new (storage) T;
}

Platform SystemPlatform() {
  // The C library loads the time zone on the first local-time conversion, allocating as it does;
  // done here, at the driver's first use, it stays off the command path of the first traced call.
  static const bool zone_loaded = (tzset(), true);
  (void)zone_loaded;
  static PosixSerialPort* serial = Immortal<PosixSerialPort>();
  static PosixModuleLoader* modules = Immortal<PosixModuleLoader>();
  static PosixFileSystem* files = Immortal<PosixFileSystem>();
  static PosixClock* clock = Immortal<PosixClock>();
  static PosixSocket* socket = Immortal<PosixSocket>();
  Platform platform;
  platform.serial = serial;
  platform.modules = modules;
  platform.files = files;
  platform.clock = clock;
  platform.settings = PosixSettingsStore();
  platform.profile = PosixProfileReader();
  platform.socket = socket;
  platform.fiscal_library = "libnorrivel.so";
  return platform;
}

}  // namespace tamrisk
