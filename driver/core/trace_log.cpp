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

// An event is collected here, LF already stored as CR LF, and written with one call, so that the
// events of processes sharing the file never tear: with O_APPEND (or the Win32 append access) one
// write lands whole at the end of the file. The room takes an event of any frame the CommandFrame
// can hold with every byte a line feed, plus its stamped label and a few short texts; a longer
// event is written in several parts.
constexpr size_t kEventRoom = 2 * (4104 + 4 * 80);
uint8_t g_event[kEventRoom];
size_t g_event_used = 0;

void FlushEvent(FileHandle handle) {
  if (g_event_used > 0) ActivePlatform().files->Append(handle, g_event, g_event_used);
  g_event_used = 0;
}

// Adds length bytes (0: text up to its zero byte) to the event being collected.
void AddToEvent(FileHandle handle, const void* data, int length) {
  if (data == nullptr) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t count =
      length > 0 ? static_cast<size_t>(length) : std::strlen(static_cast<const char*>(data));
  for (size_t i = 0; i < count; ++i) {
    if (g_event_used + 2 > kEventRoom) FlushEvent(handle);
    if (bytes[i] == '\n') g_event[g_event_used++] = '\r';
    g_event[g_event_used++] = bytes[i];
  }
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
  if (handle <= 0) return;
  AddToEvent(handle, data, length);
  FlushEvent(handle);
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

void WriteTraceEvent(const char* label_format, const TracePiece* pieces, int count) {
  FileHandle file = OpenTraceLog();
  if (file <= 0) return;  // the event is lost, as the caller's result is not
  if (label_format != nullptr) {
    char label[80];
    FormatStamp(label, sizeof(label), label_format);
    AddToEvent(file, label, 0);
  }
  for (int i = 0; i < count; ++i) AddToEvent(file, pieces[i].data, pieces[i].length);
  FlushEvent(file);
  TraceClose(file);
}

void TraceEvent(const char* label_format, const TracePiece* pieces, int count) {
  if (State().trace_on) WriteTraceEvent(label_format, pieces, count);
}

void TraceStamped(const char* label_format, const void* data, int length) {
  TracePiece piece{data, length};
  TraceEvent(label_format, &piece, 1);
}

void TraceText(const char* text) {
  TracePiece piece{text, 0};
  TraceEvent(nullptr, &piece, 1);
}

}  // namespace tamrisk
