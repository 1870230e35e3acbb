// What a fiscal memory must be: its totals and counters within their limits, and its parts in
// agreement with each other, as the rules leave them. The rules check the limits after every
// frame; a memory read from its file is checked whole.
#pragma once

#include <string>

#include "fiscal/fiscal_memory.h"

namespace ecfsim {

// True when every total and counter is within its limit (kMaxTotal, kMaxCount) and not negative.
bool WithinLimits(const FiscalMemory& memory);

// True when the memory is one the rules could have reached: values within their limits and
// counters that agree with each other. False with the first contradiction found.
bool CheckMemory(const FiscalMemory& memory, std::string* error);

}  // namespace ecfsim
