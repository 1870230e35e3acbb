// The fixed frame layouts of the printer's commands: one row per command code.
// The driver writes frames from these rows; the simulated printer and the tests parse with them.
#pragma once

#include "core/layout_types.h"

namespace tamrisk {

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
