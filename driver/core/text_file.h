// Files written the way a text-mode file of the C library stores them on Windows.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace tamrisk {

// Writes count bytes at the file's current end, every LF stored as CR LF and every other byte
// (CR, zero, 0x1A included) unchanged. False when a write failed.
bool WriteTextMode(FileHandle file, const void* data, size_t count);

}  // namespace tamrisk
