// The fiscal memory as the text of its state file, and back: one line per entry, from one table
// of line kinds (memory_file.cpp) that both directions read, so what is written is what is read.
#pragma once

#include <string>

#include "fiscal/fiscal_memory.h"

namespace ecfsim {

// The memory as text lines. The text ends with a checksum of everything before it.
std::string SaveMemory(const FiscalMemory& memory);

// Load is strict: false with a reason for anything it does not understand, a checksum that does
// not match, a line missing or repeated, or content that no printer could have reached
// (CheckMemory), so a damaged state file is never taken for another memory. A file of an earlier
// format still loads as today's memory, with *old_format set so that the caller writes it again
// in the current one.
bool LoadMemory(const std::string& text, FiscalMemory* memory, std::string* error,
                bool* old_format = nullptr);

}  // namespace ecfsim
