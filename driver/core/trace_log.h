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

// One whole event: a stamped label, then length bytes of data (0: text up to its zero byte).
// Written only while tracing is on.
void TraceStamped(const char* label_format, const void* data, int length);
// One whole event of plain text pieces (no stamp), written only while tracing is on.
void TraceText(const char* text);

}  // namespace tamrisk
