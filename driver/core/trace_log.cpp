#include "core/trace_log.h"

#include <cstdio>
#include <cstring>

#include "core/driver_state.h"

namespace tamrisk {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The path of the current trace file; only OpenTraceLog uses it.
char g_trace_path[1024];

// "Mon Dec 02 09:15:02 2002\n": English names whatever the system's language, two-digit day.
void FormatDateText(const std::tm& t, char out[32]) {
  std::snprintf(out, 32, "%.3s %.3s %02d %02d:%02d:%02d %04d\n", kWeekdays[(t.tm_wday % 7 + 7) % 7],
                kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                t.tm_year + 1900);
}

}  // namespace

FileHandle OpenTraceLog() {
  Platform& os = ActivePlatform();
  LocalStamp now;
  os.clock->LocalNow(&now);
  char date[32];
  FormatDateText(now.local, date);

  char name[8];
  std::snprintf(name, sizeof(name), "%.3s.log", date);
  if (!os.files->StatePath(name, g_trace_path, sizeof(g_trace_path))) return -1;

  FileHandle file = os.files->OpenExistingForAppend(g_trace_path);
  if (file > 0) {
    int day = 0;
    // A file whose last write cannot be read is taken as current.
    if (!os.files->LastWriteDayOfMonth(file, &day) || day == now.local.tm_mday) return file;
    os.files->CloseFile(file);
    os.files->Delete(g_trace_path);  // when this fails, the new day is appended to the old file
  }
  file = os.files->OpenOrCreateForAppend(g_trace_path);
  if (file <= 0) return file;
  char header[64];
  std::snprintf(header, sizeof(header), "Inicio LOG: %s\n\n", date);
  TraceWrite(file, header, 0);
  return file;
}

void TraceWrite(FileHandle handle, const void* data, int length) {
  if (handle <= 0 || data == nullptr) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t count = length > 0 ? static_cast<size_t>(length) : std::strlen(static_cast<const char*>(data));
  // Text-mode storage: LF becomes CR LF. A piece is written in one call when it fits the buffer,
  // so that pieces of processes sharing the file do not interleave inside each other.
  static uint8_t out[2 * 4104 + 2];
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    if (used + 2 > sizeof(out)) {
      ActivePlatform().files->Append(handle, out, used);
      used = 0;
    }
    if (bytes[i] == '\n') out[used++] = '\r';
    out[used++] = bytes[i];
  }
  if (used > 0) ActivePlatform().files->Append(handle, out, used);
}

void TraceClose(FileHandle handle) {
  if (handle > 0) ActivePlatform().files->CloseFile(handle);
}

void FormatStamp(char* out, size_t size, const char* label_format) {
  LocalStamp now;
  ActivePlatform().clock->LocalNow(&now);
  char time_of_day[16];
  std::snprintf(time_of_day, sizeof(time_of_day), "%02d:%02d:%02d", now.local.tm_hour,
                now.local.tm_min, now.local.tm_sec);
  std::snprintf(out, size, label_format, time_of_day, now.millis);
}

void TraceStamped(const char* label_format, const void* data, int length) {
  if (!State().trace_on) return;
  FileHandle file = OpenTraceLog();
  char label[80];
  FormatStamp(label, sizeof(label), label_format);
  TraceWrite(file, label, 0);
  TraceWrite(file, data, length);
  TraceClose(file);
}

void TraceText(const char* text) {
  if (!State().trace_on) return;
  FileHandle file = OpenTraceLog();
  TraceWrite(file, text, 0);
  TraceClose(file);
}

}  // namespace tamrisk
