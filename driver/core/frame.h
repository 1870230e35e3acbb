// The one outgoing frame, the one reply buffer, and the writers of the frame's fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/layout_types.h"

namespace tamrisk {

constexpr size_t kCommandFrameSize = 4104;
constexpr size_t kReplyBufferSize = 4096;

// Never cleared: each command writes only its own bytes.
extern uint8_t g_command_frame[kCommandFrameSize];
extern uint8_t g_reply_buffer[kReplyBufferSize];

// ESC, 'f' and the first two characters of code.
void WriteFrameHeader(uint8_t area[4], const char* code);

// Writes the header of code at the start of the CommandFrame.
void StartFrame(const char* code);

// Writes one field at offset as its printf format would, including the zero byte that a formatted
// field leaves behind it (a number longer than its width spills its extra characters, which the
// next field overwrites). A null argument counts as an empty text.
void WriteField(int offset, const FieldSpec& spec, const char* arg);

// len bytes of data at offset and the zero byte that "%*.*s" stores behind them, kept within the
// frame (for a text of the caller's length, such as the raw command's).
void WriteBytes(int offset, const char* data, size_t len);

// A number field from an integer: at least width digits, zero-filled (what "%0W.Wd" prints).
void WriteNumber(int offset, int width, long value);

// Header and every field of a layout from args (one per field; kFixed and kArea take none).
void WriteFrame(const CommandLayout& layout, const char* const* args);

}  // namespace tamrisk
