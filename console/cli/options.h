// Command line of the velmora program.
#pragma once

#include <string>

#include "texts.h"

namespace velmora {

struct CliOptions {
  std::string device = kDefaultDevice;
  std::string timeout = kDefaultTimeout;
  std::string command = kDefaultCommand;
  bool help = false;
};

// Reads -d/--device, -t/--timeout, -c/--command (each with its value as the next argument or
// after '='), and -h/--help. False with a message in *error for anything else or a missing value.
bool ParseOptions(int argc, const char* const* argv, CliOptions* options, std::string* error);

// The usage text, for a program of the given name loading the given library.
std::string Usage(const char* program, const char* library);

}  // namespace velmora
