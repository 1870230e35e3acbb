#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <time.h>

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

// Recursive, as a Windows critical section is.
void MakeDriverCallsLock() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&g_driver_calls, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

}  // namespace

void LockDriverCalls() {
  pthread_once(&g_driver_calls_once, MakeDriverCallsLock);
  pthread_mutex_lock(&g_driver_calls);
}

void UnlockDriverCalls() { pthread_mutex_unlock(&g_driver_calls); }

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
