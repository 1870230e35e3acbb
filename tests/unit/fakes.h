// In-memory stand-ins for the platform, so that every rule above it runs in milliseconds and every
// error code can be reached (line errors, CTS held, a pending transmission).
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tamrisk::testing {

class FakeClock;

// A serial port whose printer answers each written frame through `respond`.
class FakeSerialPort : public SerialPort {
 public:
  // Failure switches, one per call.
  bool open_ok = true, get_ok = true, set_ok = true, purge_rx_ok = true, purge_tx_ok = true;
  bool query_ok = true, write_ok = true, read_ok = true;
  // What the status query reports; `errors` are reported once and then cleared.
  PortStatus status;
  // Line errors that each failing Write or Read raises (reported by the next status query).
  uint32_t failure_errors = 0;
  // Bytes the printer sends back for a frame; default: '!' for every frame.
  std::function<std::string(const std::string& frame)> respond = [](const std::string&) {
    return std::string("!");
  };

  // What happened.
  bool is_open = false;
  int opens = 0, closes = 0;
  std::string opened_device;
  std::vector<std::string> frames;                    // every write
  std::vector<std::string> calls;                     // names of the calls, in order
  LineSettings settings{9600, 7, 2, 1, true, false};  // a port not yet set up
  int set_settings_calls = 0;
  PortTimeouts timeouts;
  std::vector<uint32_t> total_constants;  // the total timeout of every SetTimeouts, in order
  std::string rx;                         // bytes waiting to be read

  // Bytes that reach the receive queue later, at a time of the clock (set by FakePlatform). A
  // Read then behaves as the real one under its timeouts (ReadDeadline): it takes the bytes that
  // arrive before its end, up to its count, and moves the clock to where it ended.
  struct Arrival {
    int64_t at_ms;
    std::string bytes;
  };
  std::deque<Arrival> arrivals;
  FakeClock* clock = nullptr;
  int waits = 0;  // calls of WaitForInput
  // The caller is stopped (SIGSTOP, a suspended laptop, a debugger) for stop_ms during the first
  // wait for input that starts at or after stop_at_ms: the clock jumps on by stop_ms, and the
  // bytes that arrived meanwhile wait in the queue. -1: never.
  int64_t stop_at_ms = -1;
  int64_t stop_ms = 0;

  bool Open(const char* device) override {
    calls.push_back("Open");
    ++opens;
    opened_device = device;
    if (!open_ok) return false;
    is_open = true;
    return true;
  }
  void Close() override {
    calls.push_back("Close");
    ++closes;
    is_open = false;
  }
  bool GetSettings(LineSettings* s) override {
    calls.push_back("GetSettings");
    *s = settings;
    return get_ok;
  }
  bool SetSettings(const LineSettings& s) override {
    calls.push_back("SetSettings");
    ++set_settings_calls;
    if (!set_ok) return false;
    settings = s;
    return true;
  }
  bool SetTimeouts(const PortTimeouts& t) override {
    timeouts = t;
    total_constants.push_back(t.total_constant_ms);
    return true;
  }
  bool PurgeReceive() override {
    calls.push_back("PurgeReceive");
    if (purge_rx_ok) rx.clear();
    return purge_rx_ok;
  }
  bool PurgeTransmit() override {
    calls.push_back("PurgeTransmit");
    return purge_tx_ok;
  }
  bool QueryStatus(PortStatus* s) override {
    Deliver();
    if (!query_ok) return false;
    *s = status;
    s->in_queue = static_cast<uint32_t>(rx.size()) + status.in_queue;
    status.errors = 0;
    return true;
  }
  bool Write(const void* data, uint32_t count, uint32_t* written) override {
    calls.push_back("Write");
    std::string frame(static_cast<const char*>(data), count);
    frames.push_back(frame);
    if (!write_ok) {
      status.errors |= failure_errors;
      return false;
    }
    *written = count;
    rx += respond(frame);
    return true;
  }
  bool Read(void* data, uint32_t count, uint32_t* received) override {
    calls.push_back("Read");
    ReadTimedArrivals(count);
    uint32_t n = count < rx.size() ? count : static_cast<uint32_t>(rx.size());
    std::memcpy(data, rx.data(), n);
    rx.erase(0, n);
    *received = n;
    if (!read_ok) status.errors |= failure_errors;
    return read_ok;
  }
  // Moves the clock on to the next arrival, or by max_ms when none comes sooner.
  bool WaitForInput(uint32_t max_ms) override;

  // Puts the arrivals that are due into the receive queue.
  void Deliver();

 private:
  void ReadTimedArrivals(uint32_t count);
};

// The outside fiscal connection library, as function pointers over one shared configuration.
struct FakeFiscal {
  bool present = false;
  std::vector<std::string> missing;  // functions the library lacks
  int connect_answer = 1;
  int process_answer = 0;
  int close_answer = 0;
  int deliver = -1;   // bytes delivered: -1 all of the reply, else at most this many
  int reported = -1;  // -1: the count delivered is reported; else this count, whatever came
  std::function<std::string(const std::string& request)> respond = [](const std::string&) {
    return std::string("!");
  };

  int loads = 0, frees = 0, connects = 0, closes = 0;
  std::string connected_device;
  std::vector<std::string> requests;
  std::vector<bool> null_requests;  // the request pointer was null (a poll for what has arrived)
  std::vector<int> timeouts, flags, reply_limits;
};

FakeFiscal& Fiscal();

class FakeModuleLoader : public ModuleLoader {
 public:
  void* Load(const char* name) override;
  void* Symbol(void* module, const char* name) override;
  void Free(void* module) override;
  std::string last_name;
};

// Files in memory, with their last-write day of the month under test control.
class FakeFileSystem : public FileSystem {
 public:
  struct File {
    std::string data;
    int last_write_day = 0;
  };
  std::map<std::string, File> files;
  bool writable = true;  // false: nothing can be opened or created (a read-only drive)
  bool delete_ok = true;
  bool append_ok = true;  // false: every write fails (a full disk)
  // A write that would take a file past this many bytes stores what fits and fails (a disk that
  // fills up while a file grows).
  size_t capacity = static_cast<size_t>(-1);
  // Files named by a caller under this folder cannot be created (a folder that does not exist).
  std::string missing_folder = "missing/";
  int today = 1;    // day of the month given to files written now
  int appends = 0;  // write calls, to see that an event is written in one

  bool StatePath(const char* name, char* out, size_t size) override;
  FileHandle OpenExistingForAppend(const char* path) override;
  FileHandle OpenOrCreateForAppend(const char* path) override;
  bool LastWriteDayOfMonth(FileHandle file, int* day) override;
  bool Append(FileHandle file, const void* data, size_t count) override;
  void CloseFile(FileHandle file) override;
  bool Delete(const char* path) override;
  bool LayoutCopyPath(char* out, size_t size) override;
  // The working copy's lock: held by someone else for the next layout_lock_held tries (-1: for
  // good), then taken.
  int layout_lock_held = 0;
  int layout_lock_tries = 0;
  FileHandle LockLayoutCopy() override {
    ++layout_lock_tries;
    if (layout_lock_held == 0) return 1 << 20;
    if (layout_lock_held > 0) --layout_lock_held;
    return 0;
  }
  // Working copies of a check's own: state/quorst.N.ini, N counting from 1.
  int own_copies = 0;
  FileHandle CreateOwnLayoutCopy(char* out, size_t size) override {
    std::snprintf(out, size, "state/quorst.%d.ini", ++own_copies);
    return CreateEmpty(out);
  }
  FileHandle OpenForReading(const char* path) override;
  FileHandle CreateEmpty(const char* path) override;
  FileHandle CreateCallerFile(const char* path) override { return CreateEmpty(path); }
  bool Read(FileHandle file, void* data, size_t size, size_t* got) override;

  // The content of a state file, e.g. "Mon.log".
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& path) const { return files.count(path) > 0; }
  // The content of a file by the path it was opened with.
  std::string Content(const std::string& path) const;

  bool read_ok = true;  // false: every Read fails
  int open_handles() const { return static_cast<int>(open_.size()); }

 private:
  std::map<FileHandle, std::string> open_;
  std::map<FileHandle, size_t> read_at_;  // read position of handles opened for reading
  FileHandle next_ = 1;
};

// The POSIX reader's rules over the fake file system's files.
class FakeProfileReader : public ProfileReader {
 public:
  explicit FakeProfileReader(FakeFileSystem* files) : files_(files) {}
  uint32_t GetString(const char* section, const char* key, const char* default_text, char* out,
                     uint32_t size, const char* path) override;
  std::vector<std::string> keys_read;  // every key asked for; "" for a listing of the names

 private:
  FakeFileSystem* files_;
};

// A clock that only moves when told to, or when someone sleeps.
class FakeClock : public Clock {
 public:
  int64_t now_ms = 0;
  std::tm local{};  // the local calendar fields reported by LocalNow
  int millis = 0;
  int sleeps = 0;

  std::time_t Now() override { return static_cast<std::time_t>(now_ms / 1000); }
  void LocalNow(LocalStamp* stamp) override {
    stamp->local = local;
    stamp->millis = millis;
  }
  void SleepMs(uint32_t ms) override {
    ++sleeps;
    now_ms += ms;
  }
  uint32_t TickMs() override { return static_cast<uint32_t>(now_ms); }
};

// Stored settings in memory, with the registry's rules for sizes and codes, and a failure code for
// any call under test control.
class FakeSettingsStore : public SettingsStore {
 public:
  // Keys by their path below "Software" ("Corvantis\Ferrolux 32 bits"), each with its values as
  // the bytes stored: a text and its zero, or any bytes a test puts there.
  std::map<std::string, std::map<std::string, std::string>> keys;
  // Codes that calls return instead of working, by call and key name: "OpenSoftware",
  // "CreateKey Corvantis", "QueryValue", "SetValue", "CloseKey V4.00", "CloseKey Software",
  // "CloseRoot".
  std::map<std::string, long> fail;
  std::set<long> no_text;  // codes for which the system has no message text

  std::vector<std::string> calls;  // the calls in order, named as in `fail`

  long OpenSoftware(SettingsKey* key) override;
  long CreateKey(SettingsKey parent, const char* name, SettingsKey* key, bool* created) override;
  long QueryValue(SettingsKey key, const char* name, char* buffer, uint32_t* size) override;
  long SetValue(SettingsKey key, const char* name, const char* text) override;
  long CloseKey(SettingsKey key) override;
  long CloseRoot() override;
  // Opens an existing key of `keys` ("OpenKeyForReading <path>" in `fail`; not in `calls`).
  long OpenKeyForReading(const char* path, SettingsKey* key) override;
  // "Text of error N." and a CR LF line end.
  bool MessageText(long code, char* out, size_t size) override;

  // Keys opened and not yet closed.
  size_t OpenCount() const { return open_.size(); }
  // The trace switch's value ("Gerar Log" of Corvantis\Ferrolux 32 bits\V4.00): its bytes, or
  // "(none)" when it is missing.
  std::string Switch() const;
  // Stores the trace switch's value as bytes (a text without its zero, if a test wants that).
  void SetSwitchBytes(const std::string& bytes);

 private:
  long Fails(const std::string& call);
  std::map<SettingsKey, std::string> open_;  // handle -> key path ("" for Software)
  SettingsKey next_ = 1;
};

// All fakes, installed as the active platform, with the driver put back to its loaded state.
struct FakePlatform {
  FakeSerialPort serial;
  FakeModuleLoader modules;
  FakeFileSystem files;
  FakeClock clock;
  FakeSettingsStore settings;
  FakeProfileReader profile{&files};

  FakePlatform();
  // The stored trace switch that the next open reads: the text and its zero.
  void StoreSwitch(const char* text) { settings.SetSwitchBytes(std::string(text) + '\0'); }
  ~FakePlatform();
  // Today for the trace log: 2026-12-14 (a Monday) at 10:20:30.045.
  void SetDate(int year, int month, int day, int wday, int hour = 10, int min = 20, int sec = 30);
};

}  // namespace tamrisk::testing
