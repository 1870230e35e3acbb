// The library's one connection to the printer, one implementation per OS.
#pragma once

namespace norrivel {

// Opens and configures the device (raw, 9600 8N1). False when it cannot.
bool PortOpen(const char* device);
void PortClose();
bool PortIsOpen();
// Drops whatever arrived and was not read, so an old answer is not taken for the new one.
void PortDiscardInput();
bool PortWrite(const char* data, int len);
// Reads what is there, waiting up to timeout_ms for the first byte. Returns the count read
// (at most max), 0 when nothing came in time, -1 on failure.
int PortRead(char* data, int max, int timeout_ms);

}  // namespace norrivel
