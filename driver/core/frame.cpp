/*
 * Builds each outgoing command in the one global frame. StartFrame puts the ESC 'f' header, then
 * WriteFrame walks a layout's fields in order, giving each its argument at its offset. Every write
 * ends in Put, which clips at the frame's end, so a bad offset or an overlong text never writes
 * past the buffer.
 */
#include "core/frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tamrisk {

uint8_t g_command_frame[kCommandFrameSize];
uint8_t g_reply_buffer[kReplyBufferSize];

namespace {

// Copies len bytes and the zero that sprintf would store behind them, within the frame.
void Put(int offset, const char* text, size_t len, bool terminate) {
  // A negative offset or one at or past the frame's end writes nothing.
  if (offset < 0 || static_cast<size_t>(offset) >= kCommandFrameSize) return;
  size_t room = kCommandFrameSize - static_cast<size_t>(offset);
  size_t n = len < room ? len : room;
  std::memcpy(g_command_frame + offset, text, n);
  // The zero goes only when a byte is left, so text reaching the last byte ends without one.
  if (terminate && n < room) g_command_frame[offset + n] = 0;
}

void PutText(int offset, int width, const char* arg, bool left) {
  char field[1024];
  // Width is capped at 1023 so the padded field fits the local buffer: a width of 2000 yields 1023
  // characters.
  int w = width < static_cast<int>(sizeof(field)) - 1 ? width : static_cast<int>(sizeof(field)) - 1;
  // Precision equal to width both cuts and pads: "AB" in a left field of 4 gives "AB  ", "ABCDEF"
  // gives "ABCD".
  int n = std::snprintf(field, sizeof(field), left ? "%-*.*s" : "%*.*s", w, w, arg);
  Put(offset, field, static_cast<size_t>(n), true);
}

}  // namespace

void WriteFrameHeader(uint8_t area[4], const char* code) {
  area[0] = 0x1B;
  area[1] = 'f';
  area[2] = static_cast<uint8_t>(code[0]);
  area[3] = static_cast<uint8_t>(code[1]);
}

void WriteNumber(int offset, int width, long value) {
  char text[32];
  // Precision zero-fills to width: width 3 and value 7 give "007"; a longer value keeps all its
  // digits.
  int n = std::snprintf(text, sizeof(text), "%.*ld", width, value);
  Put(offset, text, static_cast<size_t>(n), true);
}

void WriteBytes(int offset, const char* data, size_t len) { Put(offset, data, len, true); }

void WriteField(int offset, const FieldSpec& spec, const char* arg) {
  if (arg == nullptr) arg = "";
  switch (spec.kind) {
    case FieldKind::kLeftText: PutText(offset, spec.width, arg, true); break;
    case FieldKind::kRightText: PutText(offset, spec.width, arg, false); break;
    // A text that is not a number gives 0, so zeros fill the field.
    case FieldKind::kNumber: WriteNumber(offset, spec.width, std::atoi(arg)); break;
    case FieldKind::kChar:
      Put(offset, arg, 1, false);  // an empty text gives its zero byte
      break;
    case FieldKind::kFixed: Put(offset, &spec.fixed, 1, false); break;
    case FieldKind::kArea: break;  // written by the command's own rule
  }
}

void StartFrame(const char* code) {
  uint8_t header[4];
  WriteFrameHeader(header, code);
  std::memcpy(g_command_frame, header, sizeof(header));
}

void WriteFrame(const CommandLayout& layout, const char* const* args) {
  StartFrame(layout.code);
  int arg = 0;
  for (int i = 0; i < layout.field_count; ++i) {
    const FieldSpec& spec = layout.fields[i];
    bool takes_arg = spec.kind != FieldKind::kFixed && spec.kind != FieldKind::kArea;
    // Fields go out in frame order, so each field overwrites the zero or spilled digits its
    // predecessor left; args must hold one entry per field that takes one.
    WriteField(layout.offset(i), spec, takes_arg ? args[arg++] : nullptr);
  }
}

}  // namespace tamrisk
