// The weekday trace log: one file per weekday in the driver's state directory, each event opening
// the file, writing its pieces and closing it again.
#pragma once

#include "platform/platform.h"

namespace tamrisk {

// Opens today's file, replacing one last written on another day of the month and starting a new
// file with its header. Returns a positive handle, or zero or less when no file can be opened.
FileHandle OpenTraceLog();
// Writes length bytes of data; a length of 0 writes data up to its zero byte. Every LF is stored as
// CR LF. Nothing happens for a handle of zero or less.
void TraceWrite(FileHandle handle, const void* data, int length);
void TraceClose(FileHandle handle);

// "hh:mm:ss" and milliseconds of one clock reading, formatted into a stamped label such as
// "\nTX [%.8s %03dms] - ".
void FormatStamp(char* out, size_t size, const char* label_format);

// One piece of an event: length bytes of data, or with a length of 0 a text up to its zero byte.
struct TracePiece {
  const void* data;
  int length;
};

// One whole event, written only while tracing is on: a stamped label (none when label_format is
// null), then the pieces in order. The event reaches the file in one write (an event larger than a
// CommandFrame's worth may take several), so that processes sharing the file never tear an event.
void TraceEvent(const char* label_format, const TracePiece* pieces, int count);
// The same whatever the trace switch says (for the events that are always written).
void WriteTraceEvent(const char* label_format, const TracePiece* pieces, int count);
// A stamped label, then length bytes of data (0: text up to its zero byte).
void TraceStamped(const char* label_format, const void* data, int length);
// An event of one plain text (no stamp).
void TraceText(const char* text);

}  // namespace tamrisk
