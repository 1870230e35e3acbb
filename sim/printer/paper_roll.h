// The readable paper roll: what the printer printed, one or more text lines per command.
#pragma once

#include <string>

namespace ecfsim {

constexpr size_t kRollWidth = 48;  // columns of the roll; longer lines wrap

// The roll lines for one accepted frame, each ended by '\n'; empty for commands that print
// nothing (status, sensor and register reads, readings sent to the computer, CMC-7 reads).
std::string RollLines(const std::string& frame);

// Text as roll lines: split at '\n', blanks squeezed, long lines wrapped between words.
std::string WrapRoll(const std::string& text);

}  // namespace ecfsim
