// The fixed frame layouts of the printer's commands: one row per command code.
// The driver writes frames from these rows; the simulated printer and the tests parse with them.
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

// Every fixed-frame command, in code order. Commands with frames of their own making (free
// lines, clock, captured replies, checks) still have a row for their code and exchange.
extern const CommandLayout kCommandLayouts[];
extern const int kCommandLayoutCount;

// The row of a command code ("00".."60"), or null. For "34" this is its short form.
const CommandLayout* FindLayout(const char* code);

// The row of a code whose frame has length bytes (the short or extended form of "34"); the code's
// first row when no row has that length.
const CommandLayout* FindFrameLayout(const char* code, int length);

// Frame lengths the printer must expect for a code, for those who parse frames.
// Returns the number of possible lengths stored in lengths (0 for an unknown code; 2 for the
// check command "34", whose layout file chooses a short or an extended form). The raw command
// "60" carries its length: its frame is 8 + the four digits at offset 4 (returns 0 here).
// Several lengths come shortest first.
int ExpectedFrameLengths(const char* code, int lengths[2]);

}  // namespace tamrisk
