// Shared by the tests: bytes as the driver's text-mode files store them.
#pragma once

#include <string>

// Every LF stored as CR LF, every other byte unchanged.
inline std::string Stored(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
