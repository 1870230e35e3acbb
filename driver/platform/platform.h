// The services the driver takes from the operating system, one small interface each.
// The portable core includes only this header; driver/platform/win32 and driver/platform/posix
// implement it, and tests install fakes through InstallPlatform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace tamrisk {

// Line error flags of the port status query. The values are those of the Win32 CE_ flags, so the
// Win32 port passes them through and the POSIX port maps its kernel counters onto them.
enum LineErrorFlag : uint32_t {
  kLineRxOver = 0x0001,
  kLineOverrun = 0x0002,
  kLineRxParity = 0x0004,
  kLineFrame = 0x0008,
  kLineBreak = 0x0010,
  kLineTxFull = 0x0100,
  kLineIoError = 0x0400,
};

// The line settings the driver changes. A port keeps every other setting it read at open.
struct LineSettings {
  uint32_t baud = 0;
  uint8_t byte_size = 0;
  uint8_t parity = 0;     // 0: no parity
  uint8_t stop_bits = 0;  // 0: one stop bit
  bool parity_check = false;
  bool cts_flow = false;  // CTS output flow control
};

// Read timeouts as the Win32 COMMTIMEOUTS record gives them. A read ends when its count has
// arrived, after interval_ms of silence following a byte, or after
// count * total_multiplier_ms + total_constant_ms in all. Zero write values: writes never time out.
struct PortTimeouts {
  uint32_t interval_ms = 0;
  uint32_t total_multiplier_ms = 0;
  uint32_t total_constant_ms = 0;
  uint32_t write_multiplier_ms = 0;
  uint32_t write_constant_ms = 0;
};

// Result of the port status query; errors holds the LineErrorFlag bits pending since the last query.
struct PortStatus {
  uint32_t errors = 0;
  uint32_t in_queue = 0;
  uint32_t out_queue = 0;
  bool cts_hold = false;  // transmission is held waiting for CTS
};

// Parts of the port status that a caller looks at (SerialPort::QueryStatusParts).
enum StatusPart : uint32_t {
  kStatusInQueue = 0x1,
  kStatusOutQueue = 0x2,
  kStatusCtsHold = 0x4,
  kStatusAll = 0x7,
};

// One serial port. Every call but Open works on the port opened last; calls on a closed port fail.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens an existing device exclusively for synchronous reading and writing. "COMn" is the
  // platform's n-th serial port; a name containing '/' is a device path used as given.
  virtual bool Open(const char* device) = 0;
  virtual void Close() = 0;
  virtual bool GetSettings(LineSettings* settings) = 0;
  virtual bool SetSettings(const LineSettings& settings) = 0;
  virtual bool SetTimeouts(const PortTimeouts& timeouts) = 0;
  virtual bool PurgeReceive() = 0;
  virtual bool PurgeTransmit() = 0;
  // Both purges, the receive queue first; false when either fails. A port whose system purges
  // both queues in one call overrides this.
  virtual bool PurgeBoth() { return PurgeReceive() && PurgeTransmit(); }
  // Queue sizes, CTS hold and the pending line errors, which the query clears.
  virtual bool QueryStatus(PortStatus* status) = 0;
  // The same query for a caller that looks only at the StatusPart bits in parts: a port that must
  // ask the system for each part on its own may leave the other fields zero. The pending line
  // errors are taken and cleared all the same. A port that learns everything at once need not
  // override this.
  virtual bool QueryStatusParts(PortStatus* status, uint32_t parts) {
    (void)parts;
    return QueryStatus(status);
  }
  virtual bool Write(const void* data, uint32_t count, uint32_t* written) = 0;
  // Reads under the timeouts last set; *received holds the bytes read on success and failure.
  virtual bool Read(void* data, uint32_t count, uint32_t* received) = 0;
  // Blocks until bytes are queued for reading or max_ms pass, without spinning.
  // Returns true when bytes are queued.
  virtual bool WaitForInput(uint32_t max_ms) = 0;
  // An exchange on the open port failed (no answer in time, a broken line): a port that keeps
  // something from one open to the next (a held network connection) lets it go at the close, so
  // that the next command starts afresh. A local port keeps nothing.
  virtual void ExchangeFailed() {}
};

// Loading of shared libraries by name.
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  virtual void* Load(const char* name) = 0;  // null when it cannot be loaded
  virtual void* Symbol(void* module, const char* name) = 0;
  virtual void Free(void* module) = 0;
};

// Handle of an open file: positive when open, zero or negative when no file could be opened.
using FileHandle = intptr_t;

// The files of the driver: the trace files, and the check layout files and their working copy.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Path of a file in the driver's state directory (the root of drive C: on Windows).
  // False when the path does not fit in size bytes.
  virtual bool StatePath(const char* name, char* out, size_t size) = 0;
  // Opens an existing file for appending, shared for reading and writing with other processes.
  virtual FileHandle OpenExistingForAppend(const char* path) = 0;
  // Opens for appending, creating a missing file.
  virtual FileHandle OpenOrCreateForAppend(const char* path) = 0;
  // Day of the month (1 to 31) of the file's last write, in local time.
  virtual bool LastWriteDayOfMonth(FileHandle file, int* day) = 0;
  // Writes the bytes as they are (no line-end translation) at the current end of the file.
  virtual bool Append(FileHandle file, const void* data, size_t count) = 0;
  virtual void CloseFile(FileHandle file) = 0;
  virtual bool Delete(const char* path) = 0;

  // Path of the one working copy of check layout files on this machine: "C:\quorst.ini" on
  // Windows, quorst.ini in the state directory elsewhere. False when it does not fit in size bytes.
  virtual bool LayoutCopyPath(char* out, size_t size) = 0;
  // Tries to take the lock of the working copy, without waiting: one check at a time makes the
  // copy, reads it and deletes it. Returns the lock for UnlockLayoutCopy; 0 when another process
  // or thread holds it now (the caller may try again); less than 0 when no lock can be had at all
  // (the check goes on without).
  virtual FileHandle LockLayoutCopy() { return -1; }
  virtual void UnlockLayoutCopy(FileHandle lock) { (void)lock; }
  // A working copy of the calling check's own, for a check that goes on without the lock: a new
  // file beside the shared copy under a name no other file has, created exclusively (never
  // through a link), so that it never touches the copy of the check that holds the lock. Its
  // path goes to out (size bytes); the caller deletes it after use. Zero or less when none can be
  // made. A file system without one hands out the shared copy.
  virtual FileHandle CreateOwnLayoutCopy(char* out, size_t size) {
    return LayoutCopyPath(out, size) ? CreateEmpty(out) : -1;
  }
  // Opens an existing regular file for reading only.
  virtual FileHandle OpenForReading(const char* path) = 0;
  // Creates a file for writing, or empties an existing one. On POSIX a symbolic link in its place
  // is not followed: the call fails instead.
  virtual FileHandle CreateEmpty(const char* path) = 0;
  // Creates or empties a file at a path that the caller of the driver chose (a capture file), the
  // way the C library's fopen does: a symbolic link is followed and the file gets the usual
  // permissions, so a caller may point the path wherever it likes.
  virtual FileHandle CreateCallerFile(const char* path) = 0;
  // Reads up to size bytes at the current position; *got is 0 at the end of the file.
  virtual bool Read(FileHandle file, void* data, size_t size, size_t* got) = 0;
};

// Local calendar time of one clock reading, with its milliseconds.
struct LocalStamp {
  std::tm local{};
  int millis = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::time_t Now() = 0;                 // calendar clock in whole seconds
  virtual void LocalNow(LocalStamp* stamp) = 0;  // local time and milliseconds of one reading
  virtual void SleepMs(uint32_t ms) = 0;         // gives the processor away for ms milliseconds
  // Milliseconds on a clock that only runs forwards, from any start; it wraps around, so only the
  // difference of two readings (in uint32_t) means anything.
  virtual uint32_t TickMs() = 0;
};

// Stored settings: text values under a path of keys, kept in the registry's
// HKEY_LOCAL_MACHINE\Software on Windows and in a settings file in the state directory elsewhere.
// Every call returns the system's error code (0: success), as the registry does, so that a caller
// can report a failure with the system's own message text. Codes common to both platforms:
// 2 (no such value), 5 (access denied), 234 (the value does not fit the buffer).
using SettingsKey = intptr_t;  // an open key; 0 is none

constexpr long kSettingsNotFound = 2;
constexpr long kSettingsAccessDenied = 5;
constexpr long kSettingsMoreData = 234;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens "Software" under the machine's root for querying and setting values and creating keys.
  virtual long OpenSoftware(SettingsKey* key) = 0;
  // Creates the key name under parent, or opens it when it exists; *created tells which.
  virtual long CreateKey(SettingsKey parent, const char* name, SettingsKey* key, bool* created) = 0;
  // Copies the value's text and its zero into buffer. *size holds the buffer's size on entry and
  // the bytes stored on return; a value that does not fit gives kSettingsMoreData.
  virtual long QueryValue(SettingsKey key, const char* name, char* buffer, uint32_t* size) = 0;
  // Stores text, its zero counted in the stored length.
  virtual long SetValue(SettingsKey key, const char* name, const char* text) = 0;
  virtual long CloseKey(SettingsKey key) = 0;
  // Closes the machine's root itself, after its keys.
  virtual long CloseRoot() = 0;
  // Opens an existing key for querying values only, never creating it: path is the key's path
  // below "Software", its levels joined with '\\'. kSettingsNotFound when there is no such key;
  // a store that keeps no other keys than the trace switch's has none.
  virtual long OpenKeyForReading(const char* path, SettingsKey* key) {
    (void)path;
    if (key != nullptr) *key = 0;
    return kSettingsNotFound;
  }
  // The system's message text for an error code, ending in its own line end; false when the
  // system has none.
  virtual bool MessageText(long code, char* out, size_t size) = 0;
};

// Reader of private-profile (INI) files, with the observable rules of the Windows reader.
class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  // With a key: copies the key's value in section, or default_text when there is none, cut to
  // size - 1 characters and zero-terminated. With a null key: lists the section's key names, each
  // ending in a zero, the list ending in one more zero. Returns the characters stored, not
  // counting the final zero (0 for a missing section or one without keys).
  virtual uint32_t GetString(const char* section, const char* key, const char* default_text,
                             char* out, uint32_t size, const char* path) = 0;
};

// A network address as the system's sockets take it (an IPv4 or IPv6 socket address).
struct NetAddress {
  alignas(8) uint8_t bytes[128] = {};
  uint32_t length = 0;
};

// Outcome of a connection attempt.
enum class ConnectResult { kConnected, kRefused, kUnreachable, kTimedOut, kFailed };

// Outcome of a name lookup: addresses found, none (the name is unknown, or the lookup failed), or
// no answer within the time given.
enum class LookupResult { kFound, kUnknown, kTimedOut };

// The most addresses of one host name that a connection tries, in the order the system gives them.
constexpr uint32_t kMaxAddresses = 4;

// One TCP connection at a time, for a serial link carried over the network. Nothing but Resolve
// allocates, so that connecting, exchanging and closing stay off the heap on the command path.
// No call waits longer than the time it is given.
class StreamSocket {
 public:
  virtual ~StreamSocket() = default;
  // Looks a host name or numeric address up within timeout_ms: stores up to max of its addresses
  // in the order the system prefers them, and their number in *count (0 unless kFound). A lookup
  // that the system cannot end in time is left to finish on its own; the call returns.
  virtual LookupResult Resolve(const char* host, uint16_t port, uint32_t timeout_ms,
                               NetAddress* addresses, uint32_t max, uint32_t* count) = 0;
  // Connects within timeout_ms, closing any connection held before; sends go out at once
  // (no coalescing delay).
  virtual ConnectResult Connect(const NetAddress& address, uint32_t timeout_ms) = 0;
  // Has the system probe the connection while it is idle: after idle_s seconds without traffic,
  // every interval_s seconds, and end it after a few probes without answer, so that a connection
  // a middlebox forgot fails instead of staying silent. As far as the system allows.
  virtual void KeepAlive(uint32_t idle_s, uint32_t interval_s) {
    (void)idle_s;
    (void)interval_s;
  }
  virtual void Close() = 0;
  // Sends what the connection takes within wait_ms (0: what it takes at once); *sent tells how
  // many of the count bytes went. False when the connection is lost.
  virtual bool Send(const void* data, uint32_t count, uint32_t* sent, uint32_t wait_ms) = 0;
  // Waits up to wait_ms for bytes, then takes those that are there, up to count; *got is 0 when
  // none came in time. False when the far end closed the connection or it was lost.
  virtual bool Receive(void* data, uint32_t count, uint32_t* got, uint32_t wait_ms) = 0;
  // Milliseconds of a clock that never steps back, for the deadlines of reads.
  virtual uint64_t NowMs() = 0;
};

struct Platform {
  SerialPort* serial = nullptr;
  ModuleLoader* modules = nullptr;
  FileSystem* files = nullptr;
  Clock* clock = nullptr;
  SettingsStore* settings = nullptr;
  ProfileReader* profile = nullptr;
  StreamSocket* socket = nullptr;  // the network link's connection
  // File name of the fiscal connection library as this platform loads it.
  const char* fiscal_library = nullptr;
};

// The one lock of the process that the driver's exports take turns on: held by one thread at a
// time, and again by the thread that holds it (an export that calls another). The same kind of
// lock on every platform, ready before the first export can be called.
void LockDriverCalls();
void UnlockDriverCalls();

// What the platform runs in the child of a fork(), once it has closed there every descriptor the
// driver held: the core's function that lets go of a call under way in the parent. Set by the
// core before its first call; a platform without fork() keeps nothing.
void SetForkChildHook(void (*forget_call)());

// The one-shot timeout of the calling thread (ecf_ProximoTimeout): seconds, 0 when none is
// pending. Every thread has its own, so that a thread's pending timeout is never taken by a call
// of another thread; nothing is allocated for it. Ready before the first export can be called.
int32_t ThreadTimeout();
void SetThreadTimeout(int32_t seconds);

// The operating system's services, implemented once per platform.
Platform SystemPlatform();

// The services in use: the system's unless a test installed others.
Platform& ActivePlatform();
void InstallPlatform(const Platform& platform);

}  // namespace tamrisk
