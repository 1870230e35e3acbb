// The readable paper roll of the plain mode: what the printer printed, one or more text lines per
// command. The roll's width and wrapping are in fiscal/roll_lines.h, shared with the fiscal mode.
#pragma once

#include <string>

#include "fiscal/roll_lines.h"

namespace ecfsim {

// The roll lines for one accepted frame, each ended by '\n'; empty for commands that print
// nothing (status, sensor and register reads, readings sent to the computer, CMC-7 reads).
std::string RollLines(const std::string& frame);

}  // namespace ecfsim
