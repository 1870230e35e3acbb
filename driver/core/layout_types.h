// The shape of a command frame: the kinds of field, their widths, and one command's layout with
// the arguments of its exchange. The frame writers of the core work on these; the table of rows,
// one per command code, lives with the commands (commands/layouts.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrisk {

enum class FieldKind : uint8_t {
  kLeftText,   // "%-W.Ws": cut to W, blanks on the right
  kRightText,  // "%W.Ws": cut to W, blanks on the left
  kNumber,     // "%0W.Wd" of atoi(text): at least W digits; a longer text keeps its first W
  kChar,       // first character of the argument, byte 0 for an empty one; no terminator
  kFixed,      // a constant byte; no terminator
  kArea,       // bytes the command writes by a rule of its own (free lines, raw text)
};

struct FieldSpec {
  FieldKind kind;
  uint16_t width;
  char fixed;  // the byte of a kFixed field
};

constexpr FieldSpec Left(uint16_t w) { return {FieldKind::kLeftText, w, 0}; }
constexpr FieldSpec Right(uint16_t w) { return {FieldKind::kRightText, w, 0}; }
constexpr FieldSpec Num(uint16_t w) { return {FieldKind::kNumber, w, 0}; }
constexpr FieldSpec Chr() { return {FieldKind::kChar, 1, 0}; }
constexpr FieldSpec Fixed(char c) { return {FieldKind::kFixed, 1, c}; }
constexpr FieldSpec Area(uint16_t w) { return {FieldKind::kArea, w, 0}; }

constexpr int kMaxFields = 52;  // the check command "58" has 51 fields
constexpr int kHeaderLength = 4;

// One command: its code, its fields in frame order, and the arguments of its one exchange.
struct CommandLayout {
  const char* name;  // the export that sends it
  char code[3];
  uint8_t field_count;
  FieldSpec fields[kMaxFields];
  uint16_t reply_len;
  uint16_t timeout_s;
  bool cts_flow;
  bool close_after;

  // Frame length: the header plus every field's width.
  constexpr int send_len() const {
    int n = kHeaderLength;
    for (int i = 0; i < field_count; ++i) n += fields[i].width;
    return n;
  }
  // Offset of field i from the ESC byte.
  constexpr int offset(int i) const {
    int n = kHeaderLength;
    for (int k = 0; k < i; ++k) n += fields[k].width;
    return n;
  }
};

}  // namespace tamrisk
