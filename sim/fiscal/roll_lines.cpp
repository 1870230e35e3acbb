/*
 * Builds paper-roll text as lines of at most kRollWidth columns, each ending in '\n'. WrapRoll
 * splits and word-wraps any text, and RollLine falls back on it when a label and its value cannot
 * share one line. The other helpers make the fixed line shapes, and CountedText picks out the
 * printed part of a free-lines text area.
 */
#include "fiscal/roll_lines.h"

#include "decode/frame_fields.h"

namespace ecfsim {

std::string WrapRoll(const std::string& text) {
  std::string out;
  size_t start = 0;
  // Uses <= so the piece after the last '\n' is also handled; an empty final piece adds nothing.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = ReadableText(text.substr(start, end - start));
    // Break at the last blank that fits, as a printer's word wrap would; cut a word only when it
    // is longer than the roll is wide.
    while (line.size() > kRollWidth) {
      // Searches back from column kRollWidth for a blank; with none, or one only at column 0, the
      // line is cut at the width and no byte is dropped, so a 60-byte word gives lines of 48 and
      // 12.
      size_t cut = line.rfind(' ', kRollWidth);
      size_t next = cut == std::string::npos || cut == 0 ? kRollWidth : cut + 1;
      if (cut == std::string::npos || cut == 0) cut = kRollWidth;
      out += line.substr(0, cut) + "\n";
      line.erase(0, next);
    }
    if (!line.empty()) out += line + "\n";
    start = end + 1;
  }
  return out;
}

std::string RollLine(const std::string& left, const std::string& right) {
  // The +1 keeps at least one blank between label and value: a 40-byte label with an 8-byte value
  // needs 49 columns, so the label is wrapped on its own and the value goes right-aligned on a
  // line after it.
  if (left.size() + right.size() + 1 > kRollWidth) return WrapRoll(left) + RollLine("", right);
  return left + std::string(kRollWidth - left.size() - right.size(), ' ') + right + "\n";
}

std::string RollRule() { return std::string(kRollWidth, '-') + "\n"; }

std::string RollDouble() { return std::string(kRollWidth, '=') + "\n"; }

std::string Centered(const std::string& text) {
  if (text.size() >= kRollWidth) return text + "\n";
  // Leftover blanks go on the right: a 45-byte text gets one leading blank.
  return std::string((kRollWidth - text.size()) / 2, ' ') + text + "\n";
}

std::string CountedText(const std::string& count_field, const std::string& area) {
  int count = 0;
  // Only the leading digits count, so "03X" counts 3, and a field starting with a non-digit counts
  // 0.
  for (char c : count_field) {
    if (c < '0' || c > '9') break;
    count = count * 10 + (c - '0');
  }
  const std::string counted = area.substr(0, static_cast<size_t>(count));
  return counted.substr(0, counted.find('\0'));
}

}  // namespace ecfsim
