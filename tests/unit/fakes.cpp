/*
 * Implements the in-memory fakes: a serial port whose reads and waits run on a manual clock, a
 * fiscal library whose entry points the fake module loader hands out as plain function pointers, a
 * map-backed file system and settings store, and FakePlatform, which resets the driver's globals
 * and installs them all. The fiscal entry points keep no state of their own; they read their
 * answers from the one static FakeFiscal and record every call there. FakePlatform must be
 * constructed before a test touches the driver, because it clears Fiscal(), closes the driver's
 * port, resets driver state and buffers, and links the port to the clock; its destructor
 * reinstalls the system platform.
 */
#include "fakes.h"

#include <algorithm>
#include <cstdio>

#include "core/driver_state.h"
#include "core/frame.h"
#include "core/serial.h"
#include "platform/posix/posix_platform.h"
#include "platform/read_deadline.h"
#include "tamrisk.h"

namespace tamrisk::testing {

namespace {

// Counts each connection and keeps the device name; the answer is whatever the test put in
// connect_answer.
int TAMRISK_CALL FakeFiscalConnection(char* device) {
  Fiscal().connects++;
  Fiscal().connected_device = device;
  return Fiscal().connect_answer;
}

int TAMRISK_CALL FakeProcessFiscalCmd(const char* request, int request_len, char* reply,
                                      int* reply_len, int timeout_s, int flag) {
  FakeFiscal& f = Fiscal();
  // A null request becomes an empty string, and null_requests records which calls passed null, so
  // a poll stays distinguishable from an empty request.
  std::string req = request != nullptr ? std::string(request, request_len) : std::string();
  f.requests.push_back(req);
  f.null_requests.push_back(request == nullptr);
  f.timeouts.push_back(timeout_s);
  f.flags.push_back(flag);
  // *reply_len is read here as the caller's buffer size, before it is overwritten with the
  // reported length.
  f.reply_limits.push_back(*reply_len);
  std::string answer = f.respond(req);
  size_t n = answer.size();
  // The copy is capped first by the caller's buffer, then by deliver; e.g. a 10-byte answer, a
  // 6-byte buffer and deliver 4 copy 4 bytes.
  if (n > static_cast<size_t>(*reply_len)) n = static_cast<size_t>(*reply_len);
  if (f.deliver >= 0 && n > static_cast<size_t>(f.deliver)) n = static_cast<size_t>(f.deliver);
  // When reported is not -1 it replaces the copied count in *reply_len, so a test can report more
  // or fewer bytes than actually came.
  std::memcpy(reply, answer.data(), n);
  *reply_len = f.reported >= 0 ? f.reported : static_cast<int>(n);
  return f.process_answer;
}

int TAMRISK_CALL FakeFechaPorta() {
  Fiscal().closes++;
  return Fiscal().close_answer;
}

// Only its address matters: Symbol and Free accept a module only when it equals &g_module_tag.
char g_module_tag;  // the fake library's "handle"

// The fake clock's milliseconds as the read deadline's microseconds.
uint64_t Us(int64_t ms) { return static_cast<uint64_t>(ms) * 1000; }

}  // namespace

void FakeSerialPort::Deliver() {
  // Only the front is checked, so arrivals are delivered in queue order, and one not yet due holds
  // back every entry behind it; without a clock nothing is delivered.
  while (clock != nullptr && !arrivals.empty() && arrivals.front().at_ms <= clock->now_ms) {
    rx += arrivals.front().bytes;
    arrivals.pop_front();
  }
}

bool FakeSerialPort::WaitForInput(uint32_t max_ms) {
  ++waits;
  // The stop fires once: the clock jumps by stop_ms, stop_at_ms goes back to -1, and the wait
  // returns at once, so bytes that became due during the stop are all in rx.
  if (clock != nullptr && stop_at_ms >= 0 && clock->now_ms >= stop_at_ms) {
    clock->now_ms += stop_ms;
    stop_at_ms = -1;
    Deliver();
    return !rx.empty();
  }
  Deliver();
  // Bytes already waiting end the wait at once; without a clock nothing can arrive, so the answer
  // is only whether rx is empty.
  if (!rx.empty() || clock == nullptr) return !rx.empty();
  // Otherwise the clock moves to whichever comes first, the end of the wait or the next arrival;
  // e.g. now 100, max_ms 50 and an arrival at 120 leave the clock at 120 and return true.
  int64_t until = clock->now_ms + max_ms;
  if (!arrivals.empty() && arrivals.front().at_ms < until) until = arrivals.front().at_ms;
  clock->now_ms = until;
  Deliver();
  return !rx.empty();
}

// The read ends as ReadDeadline says, on the fake clock: what is queued is taken at once, bytes yet
// to come when they arrive before the end, and the clock stands where the read ended (a read with
// nothing queued and nothing to come takes its whole time; one without any limit, none).
void FakeSerialPort::ReadTimedArrivals(uint32_t count) {
  // Without a clock no arrival ever reaches rx, so Read returns only what is already queued.
  if (clock == nullptr) return;
  Deliver();
  // The deadline counts in microseconds from the current clock time; bytes already queued count as
  // an arrival at the start of the read.
  ReadDeadline deadline(timeouts, count, Us(clock->now_ms));
  if (!rx.empty()) deadline.BytesArrived(Us(clock->now_ms));
  while (rx.size() < count) {
    const uint64_t end = deadline.End();
    // An arrival due by the deadline's end is taken, the clock moves to it but never backwards,
    // and the deadline is told of it before its end is read again.
    if (!arrivals.empty() && Us(arrivals.front().at_ms) <= end) {
      clock->now_ms = std::max(clock->now_ms, arrivals.front().at_ms);
      Deliver();
      deadline.BytesArrived(Us(clock->now_ms));
      continue;
    }
    // A finite end leaves the clock there, rounded down to milliseconds; kNever leaves it where
    // the last arrival put it.
    if (end != ReadDeadline::kNever) {
      clock->now_ms = std::max(clock->now_ms, static_cast<int64_t>(end / 1000));
    }
    break;
  }
}

// A function-local static, so the plain function pointers from Symbol reach the same configuration
// the test sets; FakePlatform resets it by assignment.
FakeFiscal& Fiscal() {
  static FakeFiscal fiscal;
  return fiscal;
}

void* FakeModuleLoader::Load(const char* name) {
  last_name = name;
  // last_name is recorded even when the library is absent, but loads counts only successful loads.
  if (!Fiscal().present) return nullptr;
  Fiscal().loads++;
  return &g_module_tag;
}

void* FakeModuleLoader::Symbol(void* module, const char* name) {
  if (module != &g_module_tag) return nullptr;
  // Names in missing are refused before any match, so a test can take away any of the three entry
  // points.
  for (const std::string& m : Fiscal().missing) {
    if (m == name) return nullptr;
  }
  std::string n = name;
  if (n == "FiscalConnection") return reinterpret_cast<void*>(&FakeFiscalConnection);
  if (n == "ProcessFiscalCmd") return reinterpret_cast<void*>(&FakeProcessFiscalCmd);
  if (n == "FechaPorta") return reinterpret_cast<void*>(&FakeFechaPorta);
  return nullptr;
}

void FakeModuleLoader::Free(void* module) {
  // Only the fake handle counts as a free; any other pointer is ignored.
  if (module == &g_module_tag) Fiscal().frees++;
}

bool FakeFileSystem::StatePath(const char* name, char* out, size_t size) {
  // snprintf returns the length it needed, so a result of size or more means the path was cut
  // short; e.g. "state/Mon.log" needs 13 characters and fails with size 10.
  return std::snprintf(out, size, "state/%s", name) < static_cast<int>(size);
}

FileHandle FakeFileSystem::OpenExistingForAppend(const char* path) {
  // Handles come from next_ and are never reused; an entry in open_ is what makes a handle valid
  // for the other calls.
  if (!writable || files.count(path) == 0) return -1;
  open_[next_] = path;
  return next_++;
}

FileHandle FakeFileSystem::OpenOrCreateForAppend(const char* path) {
  if (!writable) return -1;
  File& f = files[path];
  // A new file takes today as its last-write day; an existing one with a nonzero day keeps its
  // own.
  if (f.last_write_day == 0) f.last_write_day = today;
  open_[next_] = path;
  return next_++;
}

bool FakeFileSystem::LastWriteDayOfMonth(FileHandle file, int* day) {
  auto it = open_.find(file);
  if (it == open_.end()) return false;
  *day = files[it->second].last_write_day;
  return true;
}

bool FakeFileSystem::Append(FileHandle file, const void* data, size_t count) {
  auto it = open_.find(file);
  if (it == open_.end()) return false;
  ++appends;
  // A failing append is counted in appends before it fails, and stores nothing.
  if (!append_ok) return false;
  File& f = files[it->second];
  // room is what capacity still allows; e.g. capacity 100, 95 bytes stored and 10 to write store 5
  // and return false, yet last_write_day still moves to today.
  const size_t room = f.data.size() < capacity ? capacity - f.data.size() : 0;
  f.data.append(static_cast<const char*>(data), count < room ? count : room);
  f.last_write_day = today;
  return count <= room;
}

void FakeFileSystem::CloseFile(FileHandle file) {
  // Dropping the handle from both maps makes every later call with it fail.
  open_.erase(file);
  read_at_.erase(file);
}

bool FakeFileSystem::Delete(const char* path) {
  if (!delete_ok) return false;
  // Deleting a file that is not there fails just as a refused delete does.
  return files.erase(path) > 0;
}

bool FakeFileSystem::LayoutCopyPath(char* out, size_t size) {
  return StatePath("quorst.ini", out, size);
}

FileHandle FakeFileSystem::OpenForReading(const char* path) {
  if (files.count(path) == 0) return -1;
  open_[next_] = path;
  // Only handles opened here get a read position, so Read refuses handles from the append and
  // create opens.
  read_at_[next_] = 0;
  return next_++;
}

FileHandle FakeFileSystem::CreateEmpty(const char* path) {
  // No file system takes an empty name.
  if (path == nullptr || path[0] == '\0' || !writable) return -1;
  const std::string p = path;
  // A path beginning with missing_folder fails as though its folder did not exist.
  if (!missing_folder.empty() && p.compare(0, missing_folder.size(), missing_folder) == 0)
    return -1;
  // Creating an existing file empties it.
  File& f = files[p];
  f.data.clear();
  f.last_write_day = today;
  open_[next_] = path;
  return next_++;
}

bool FakeFileSystem::Read(FileHandle file, void* data, size_t size, size_t* got) {
  *got = 0;
  auto it = open_.find(file);
  // *got is already zero here, so a refused read reports no bytes.
  if (!read_ok || it == open_.end() || read_at_.count(file) == 0) return false;
  const std::string& content = files[it->second].data;
  size_t& at = read_at_[file];
  // A position at or past the end reads zero bytes and still succeeds, which is how the end of the
  // file shows.
  size_t n = at < content.size() ? std::min(size, content.size() - at) : 0;
  std::memcpy(data, content.data() + at, n);
  at += n;
  *got = n;
  return true;
}

uint32_t FakeProfileReader::GetString(const char* section, const char* key,
                                      const char* default_text, char* out, uint32_t size,
                                      const char* path) {
  // A null key is recorded as the empty string.
  keys_read.push_back(key != nullptr ? key : "");
  auto it = files_->files.find(path);
  // A path not in the map leaves the stream null, and it is passed to ReadProfileStream as it
  // stands.
  std::string content = it != files_->files.end() ? it->second.data : std::string();
  std::FILE* stream = nullptr;
  if (it != files_->files.end()) {
    // fmemopen refuses an empty buffer; an empty file reads like a file of one blank line.
    if (content.empty()) content = "\n";
    // fmemopen reads straight from content's buffer, so content must outlive the stream, which is
    // closed below.
    stream = fmemopen(&content[0], content.size(), "r");
  }
  uint32_t n = ReadProfileStream(stream, section, key, default_text, out, size);
  if (stream != nullptr) std::fclose(stream);
  return n;
}

std::string FakeFileSystem::Content(const std::string& path) const {
  auto it = files.find(path);
  return it == files.end() ? std::string() : it->second.data;
}

std::string FakeFileSystem::Read(const std::string& name) const {
  // Takes a bare name and prefixes "state/", matching the paths StatePath builds.
  auto it = files.find("state/" + name);
  return it == files.end() ? std::string() : it->second.data;
}

namespace {
// The trace switch's key path and value name, shared by Switch and SetSwitchBytes.
const char kSwitchKey[] = "Corvantis\\Ferrolux 32 bits\\V4.00";
const char kSwitchName[] = "Gerar Log";

// The segment after the last backslash names a key in calls and fail, e.g. "Corvantis\Ferrolux 32
// bits\V4.00" gives "V4.00".
std::string LastName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// Each call is logged before its failure code is looked up, so failing calls appear in calls too;
// 0 means carry on.
long FakeSettingsStore::Fails(const std::string& call) {
  calls.push_back(call);
  auto it = fail.find(call);
  return it == fail.end() ? 0 : it->second;
}

long FakeSettingsStore::OpenSoftware(SettingsKey* key) {
  *key = 0;
  // *key was zeroed just before, so a failed open hands back no handle.
  if (long code = Fails("OpenSoftware")) return code;
  // The root is stored as the empty path, which lets CreateKey join names without a leading
  // backslash.
  open_[next_] = "";
  *key = next_++;
  return 0;
}

long FakeSettingsStore::CreateKey(SettingsKey parent, const char* name, SettingsKey* key,
                                  bool* created) {
  *key = 0;
  *created = false;
  if (long code = Fails(std::string("CreateKey ") + name)) return code;
  auto it = open_.find(parent);
  if (it == open_.end()) return 6;  // the handle is invalid
  // Paths are joined with backslashes, e.g. parent "Corvantis" and name "Ferrolux 32 bits" give
  // "Corvantis\Ferrolux 32 bits".
  const std::string path = it->second.empty() ? std::string(name) : it->second + "\\" + name;
  *created = keys.count(path) == 0;
  // Indexing keys creates the key, so created is true only for the first CreateKey of a path.
  keys[path];
  open_[next_] = path;
  *key = next_++;
  return 0;
}

long FakeSettingsStore::QueryValue(SettingsKey key, const char* name, char* buffer,
                                   uint32_t* size) {
  if (long code = Fails("QueryValue")) return code;
  auto it = open_.find(key);
  if (it == open_.end()) return 6;
  const auto& values = keys[it->second];
  auto value = values.find(name);
  if (value == values.end()) return kSettingsNotFound;
  const std::string& bytes = value->second;
  // The stored size is written back either way, while a value too big for the buffer copies
  // nothing and returns kSettingsMoreData, so the caller can retry with that size.
  const bool fits = bytes.size() <= *size;
  if (fits) std::memcpy(buffer, bytes.data(), bytes.size());
  *size = static_cast<uint32_t>(bytes.size());
  return fits ? 0 : kSettingsMoreData;
}

long FakeSettingsStore::SetValue(SettingsKey key, const char* name, const char* text) {
  if (long code = Fails("SetValue")) return code;
  auto it = open_.find(key);
  if (it == open_.end()) return 6;
  // Values are stored with their terminating zero, as text is stored in the registry.
  keys[it->second][name] = std::string(text) + '\0';
  return 0;
}

long FakeSettingsStore::CloseKey(SettingsKey key) {
  auto it = open_.find(key);
  // Calls names the key "?" for an unknown handle, "Software" for the root, or else by its last
  // segment.
  const std::string name = it == open_.end()    ? "?"
                           : it->second.empty() ? "Software"
                                                : LastName(it->second);
  // A close that fails still lets the key go, as the registry does with a handle it refuses.
  if (it != open_.end()) open_.erase(it);
  // A configured failure is returned even though the handle is already gone; otherwise an unknown
  // handle gives 6.
  if (long code = Fails("CloseKey " + name)) return code;
  return it == open_.end() ? 6 : 0;
}

long FakeSettingsStore::OpenKeyForReading(const char* path, SettingsKey* key) {
  *key = 0;
  // Kept out of `calls`, which follow the trace switch's accesses.
  auto failing = fail.find(std::string("OpenKeyForReading ") + path);
  // Failures here are looked up directly rather than through Fails, so nothing is added to calls.
  if (failing != fail.end()) return failing->second;
  if (keys.count(path) == 0) return kSettingsNotFound;
  open_[next_] = path;
  *key = next_++;
  return 0;
}

long FakeSettingsStore::CloseRoot() { return Fails("CloseRoot"); }

bool FakeSettingsStore::MessageText(long code, char* out, size_t size) {
  // A code in no_text or a zero-size buffer gives no text; otherwise snprintf cuts the text to
  // size.
  if (no_text.count(code) != 0 || size == 0) return false;
  std::snprintf(out, size, "Text of error %ld.\r\n", code);
  return true;
}

std::string FakeSettingsStore::Switch() const {
  auto key = keys.find(kSwitchKey);
  if (key == keys.end()) return "(none)";
  auto value = key->second.find(kSwitchName);
  return value == key->second.end() ? "(none)" : value->second;
}

void FakeSettingsStore::SetSwitchBytes(const std::string& bytes) {
  // The parent keys are created too, so the store looks as though CreateKey had made the whole
  // path.
  keys["Corvantis"];
  keys["Corvantis\\Ferrolux 32 bits"];
  keys[kSwitchKey][kSwitchName] = bytes;
}

FakePlatform::FakePlatform() {
  // Every construction resets the shared fiscal configuration and the driver's globals, so each
  // test starts from a freshly loaded driver.
  Fiscal() = FakeFiscal{};
  if (DriverSerial().is_open()) DriverSerial().Close();
  DriverSerial().TakeError(nullptr);
  ResetDriverStateForTesting();
  std::memset(g_command_frame, 0, sizeof(g_command_frame));
  std::memset(g_reply_buffer, 0, sizeof(g_reply_buffer));
  // The default date is a Monday (tm_wday 1), so trace lines go to Mon.log at the default
  // 10:20:30.
  SetDate(2026, 12, 14, 1);
  Platform p;
  // The port needs the clock for timed arrivals and for waits.
  serial.clock = &clock;
  p.serial = &serial;
  p.modules = &modules;
  p.files = &files;
  p.clock = &clock;
  p.settings = &settings;
  p.profile = &profile;
  p.fiscal_library = "fiscal-library";
  InstallPlatform(p);
}

FakePlatform::~FakePlatform() {
  if (DriverSerial().is_open()) DriverSerial().Close();
  // The driver's port is closed while the fakes are still installed, before the system platform
  // replaces them.
  InstallPlatform(SystemPlatform());
}

void FakePlatform::SetDate(int year, int month, int day, int wday, int hour, int min, int sec) {
  clock.local = std::tm{};
  clock.local.tm_year = year - 1900;
  clock.local.tm_mon = month - 1;
  clock.local.tm_mday = day;
  clock.local.tm_wday = wday;
  clock.local.tm_hour = hour;
  clock.local.tm_min = min;
  clock.local.tm_sec = sec;
  // millis stays 45, the 045ms that appears in trace lines; files.today follows the day so files
  // written now carry it.
  clock.millis = 45;
  files.today = day;
}

}  // namespace tamrisk::testing
