// Lines of the paper roll: its width, text wrapped to it, and the few line shapes documents are
// made of. Both the plain mode's roll (printer/paper_roll.h) and the fiscal documents
// (fiscal_roll.h) print with these. Each line ends with '\n'.
#pragma once

#include <cstddef>
#include <string>

namespace ecfsim {

constexpr size_t kRollWidth = 48;  // columns of the roll; longer lines wrap

// Text as roll lines: split at '\n', each made readable (ReadableText), lines left empty dropped,
// long lines wrapped between words (a word longer than the roll is cut).
std::string WrapRoll(const std::string& text);

// A label on the left and a value on the right of one roll line.
std::string RollLine(const std::string& left, const std::string& right);
std::string RollRule();    // a line of '-'
std::string RollDouble();  // a line of '=', around whole documents
std::string Centered(const std::string& text);

// The text of a free-lines frame ("48") as the printer prints it: the first `count` bytes of its
// text area (the count a number field of the frame), up to a zero byte. The rest of the area is
// whatever the caller's frame held before, never printed.
std::string CountedText(const std::string& count_field, const std::string& area);

}  // namespace ecfsim
