// The Win32 services of the driver: module loading, the state files on drive C:, the clock, and
// the serial port (serial_port.cpp).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/serial_port.h"

namespace tamrisk {

namespace {

class Win32ModuleLoader : public ModuleLoader {
 public:
  void* Load(const char* name) override { return reinterpret_cast<void*>(LoadLibraryA(name)); }
  void* Symbol(void* module, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  }
  void Free(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }
};

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// True when nothing but a regular file, or nothing at all, stands at path: a directory or a
// device (a pipe or a FIFO seen through a foreign file system) is never opened, so that no open
// waits for the other end of a pipe.
bool NoSpecialFileAt(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// CreateFileA for the state files and the layout file, kept only when it opened a file on disk
// (not a directory, a pipe or a character device).
HANDLE OpenRegular(const char* path, DWORD access, DWORD share, DWORD disposition) {
  if (path == nullptr || !NoSpecialFileAt(path)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

FileHandle AsFileHandle(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<FileHandle>(h);
}

FileHandle OpenForAppend(const char* path, DWORD disposition) {
  // Appending only (no FILE_WRITE_DATA) makes every write land at the current end of the file,
  // also when other processes append to the same file between our writes.
  return AsFileHandle(OpenRegular(path, FILE_APPEND_DATA | GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, disposition));
}

// True when the file can be written at path: an existing file opens for appending, a missing one
// can be created (the probe deletes it again on close).
bool CanWriteAt(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;  // another process won
  CloseHandle(h);
  return true;
}

// The path of a state file: in the root of drive C: first, as always. Since Vista a standard user
// may create folders there but not files; when the file can be neither opened nor created in C:\,
// the same name in the folder Tamrisk of the user's local application data (created on first use)
// takes its place, so that the trace and the check working copy are not lost.
bool ChooseStatePath(const char* root, const char* name, char* out, size_t size) {
  int n = std::snprintf(out, size, "%s%s", root, name);
  if (n < 0 || static_cast<size_t>(n) >= size) return false;
  if (CanWriteAt(out)) return true;
  char local[MAX_PATH];
  DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", local, sizeof(local));
  if (length == 0 || length >= sizeof(local)) return true;  // nowhere else: C: it is
  char folder[MAX_PATH + 16];
  n = std::snprintf(folder, sizeof(folder), "%s\\Tamrisk", local);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(folder)) return true;
  CreateDirectoryA(folder, nullptr);  // fails harmlessly when it exists
  char fallback[MAX_PATH + 64];
  n = std::snprintf(fallback, sizeof(fallback), "%s\\%s", folder, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(fallback) || static_cast<size_t>(n) >= size) {
    return true;
  }
  std::memcpy(out, fallback, static_cast<size_t>(n) + 1);
  return true;
}

class Win32FileSystem : public FileSystem {
 public:
  bool StatePath(const char* name, char* out, size_t size) override {
    return ChooseStatePath("c:\\", name, out, size);
  }
  FileHandle OpenExistingForAppend(const char* path) override {
    return OpenForAppend(path, OPEN_EXISTING);
  }
  FileHandle OpenOrCreateForAppend(const char* path) override {
    return OpenForAppend(path, OPEN_ALWAYS);
  }
  bool LastWriteDayOfMonth(FileHandle file, int* day) override {
    if (file <= 0) return false;
    FILETIME written, local;
    SYSTEMTIME fields;
    if (!GetFileTime(AsHandle(file), nullptr, nullptr, &written)) return false;
    if (!FileTimeToLocalFileTime(&written, &local)) return false;
    if (!FileTimeToSystemTime(&local, &fields)) return false;
    *day = fields.wDay;
    return true;
  }
  bool Append(FileHandle file, const void* data, size_t count) override {
    if (file <= 0) return false;
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
      DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
      DWORD done = 0;
      if (!WriteFile(AsHandle(file), p, chunk, &done, nullptr) || done == 0) return false;
      p += done;
      count -= done;
    }
    return true;
  }
  void CloseFile(FileHandle file) override {
    if (file > 0) CloseHandle(AsHandle(file));
  }
  bool Delete(const char* path) override { return DeleteFileA(path) != 0; }
  bool LayoutCopyPath(char* out, size_t size) override {
    return ChooseStatePath("C:\\", "quorst.ini", out, size);
  }
  // LockFileEx on a lock file of its own beside the copy, never deleted: the copy itself is
  // deleted after every good check. Each call opens the file anew, so the lock also keeps apart
  // two threads of one process.
  FileHandle LockLayoutCopy() override {
    char path[MAX_PATH + 64];
    if (!ChooseStatePath("C:\\", "quorst.ini.lock", path, sizeof(path))) return -1;
    HANDLE h = OpenRegular(path, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return -1;
    OVERLAPPED at = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
      CloseHandle(h);
      return held ? 0 : -1;
    }
    return reinterpret_cast<FileHandle>(h);
  }
  // C:\quorst-<process>-<n>.ini, created only when no file has that name (CREATE_NEW, which
  // never opens what stands there), in the same place as the shared copy.
  FileHandle CreateOwnLayoutCopy(char* out, size_t size) override {
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
      char name[64];
      std::snprintf(name, sizeof(name), "quorst-%lu-%ld.ini",
                    static_cast<unsigned long>(GetCurrentProcessId()),
                    static_cast<long>(InterlockedIncrement(&counter)));
      if (!ChooseStatePath("C:\\", name, out, size)) return -1;
      HANDLE h = CreateFileA(out, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<FileHandle>(h);
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return -1;
    }
    return -1;
  }
  void UnlockLayoutCopy(FileHandle lock) override {
    if (lock <= 0) return;
    OVERLAPPED at = {};
    UnlockFileEx(AsHandle(lock), 0, 1, 0, &at);
    CloseHandle(AsHandle(lock));
  }
  FileHandle OpenForReading(const char* path) override {
    return AsFileHandle(
        OpenRegular(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  }
  // The copy is opened without emptying it, and emptied only once it is known to be a file.
  FileHandle CreateEmpty(const char* path) override {
    HANDLE h = OpenRegular(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (!SetEndOfFile(h)) {
      CloseHandle(h);
      return -1;
    }
    return reinterpret_cast<FileHandle>(h);
  }
  // A capture file is the caller's to name: a device such as NUL is as good as a file.
  FileHandle CreateCallerFile(const char* path) override {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return AsFileHandle(h);
  }
  bool Read(FileHandle file, void* data, size_t size, size_t* got) override {
    *got = 0;
    if (file <= 0) return false;
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!ReadFile(AsHandle(file), data, chunk, &done, nullptr)) return false;
    *got = done;
    return true;
  }
};

int DayOfYear(const SYSTEMTIME& t) {
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int year = t.wYear;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kBefore[t.wMonth - 1] + t.wDay - 1 + (leap && t.wMonth > 2 ? 1 : 0);
}

class Win32Clock : public Clock {
 public:
  std::time_t Now() override { return std::time(nullptr); }
  void LocalNow(LocalStamp* stamp) override {
    // One GetLocalTime gives the calendar fields and the milliseconds of the same moment.
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::tm& tm = stamp->local;
    tm = std::tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_wday = t.wDayOfWeek;
    tm.tm_yday = DayOfYear(t);
    TIME_ZONE_INFORMATION zone;
    tm.tm_isdst = GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT ? 1 : 0;
    stamp->millis = t.wMilliseconds;
  }
  void SleepMs(uint32_t ms) override { Sleep(ms); }
  uint32_t TickMs() override { return GetTickCount(); }
};

// The exports' lock. A critical section is recursive for the thread that holds it; it is made
// while the DLL loads (static initialisation runs under the loader's lock, before any export can be
// called) and never deleted, so that a call during the process's end still finds it.
struct DriverCallsLock {
  CRITICAL_SECTION section;
  DriverCallsLock() { InitializeCriticalSection(&section); }
};
DriverCallsLock g_driver_calls;

}  // namespace

void LockDriverCalls() { EnterCriticalSection(&g_driver_calls.section); }

void UnlockDriverCalls() { LeaveCriticalSection(&g_driver_calls.section); }

namespace {

// The one-shot timeouts: a thread-local slot holding the seconds themselves, taken while the DLL
// loads and, like the lock, never given back. Should the process have no slot left, one value
// shared by all threads stands in.
struct TimeoutSlot {
  DWORD index;
  volatile LONG shared = 0;
  TimeoutSlot() : index(TlsAlloc()) {}
};
TimeoutSlot g_timeout_slot;

}  // namespace

// Windows has no fork(): nothing to keep.
void SetForkChildHook(void (*forget_call)()) { (void)forget_call; }

int32_t ThreadTimeout() {
  if (g_timeout_slot.index == TLS_OUT_OF_INDEXES) {
    return static_cast<int32_t>(InterlockedCompareExchange(&g_timeout_slot.shared, 0, 0));
  }
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(TlsGetValue(g_timeout_slot.index)));
}

void SetThreadTimeout(int32_t seconds) {
  if (g_timeout_slot.index == TLS_OUT_OF_INDEXES) {
    InterlockedExchange(&g_timeout_slot.shared, seconds);
    return;
  }
  TlsSetValue(g_timeout_slot.index, reinterpret_cast<void*>(static_cast<intptr_t>(seconds)));
}

// settings_store.cpp and profile_reader.cpp.
SettingsStore* Win32SettingsStore();
ProfileReader* Win32ProfileReader();
StreamSocket* Win32StreamSocket();

Platform SystemPlatform() {
  // Created once and never destroyed: the driver's state outlives every export call, and the
  // port closes with the process.
  static Win32SerialPort* serial = new Win32SerialPort;
  static Win32ModuleLoader* modules = new Win32ModuleLoader;
  static Win32FileSystem* files = new Win32FileSystem;
  static Win32Clock* clock = new Win32Clock;
  Platform p;
  p.serial = serial;
  p.modules = modules;
  p.files = files;
  p.clock = clock;
  p.settings = Win32SettingsStore();
  p.profile = Win32ProfileReader();
  p.socket = Win32StreamSocket();
  p.fiscal_library = "Norrivel.DLL";
  return p;
}

}  // namespace tamrisk
