/*
 * Parses the velmora command line into CliOptions and builds its usage text. A table pairs each
 * option's short and long name with a pointer to the CliOptions field it fills, so one loop serves
 * all three text options and a new one needs only a table row. Fields not named keep the defaults
 * CliOptions starts with. Usage joins the platform's program and library names with the same
 * defaults and the reply file's name.
 */
#include "cli/options.h"

#include <cstring>

namespace velmora {

namespace {

// One text option: its two spellings and the CliOptions member its value is stored into.
struct Option {
  const char* short_name;
  const char* long_name;
  std::string CliOptions::*field;
};

// Only the long names accept the "=value" form: "-d=COM1" matches no row and is reported as an
// unknown argument.
const Option kOptions[] = {
    {"-d", "--device", &CliOptions::device},
    {"-t", "--timeout", &CliOptions::timeout},
    {"-c", "--command", &CliOptions::command},
};

}  // namespace

bool ParseOptions(int argc, const char* const* argv, CliOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help only sets a flag and parsing goes on, so "-h --bogus" still fails with the
    // unknown-argument error.
    if (arg == "-h" || arg == "--help") {
      options->help = true;
      continue;
    }
    const Option* match = nullptr;
    std::string value;
    bool has_value = false;
    for (const Option& option : kOptions) {
      // "--device=" as a prefix: "--device=COM3" gives "COM3", and "--device=" alone gives an
      // empty value.
      const std::string long_eq = std::string(option.long_name) + "=";
      if (arg == option.short_name || arg == option.long_name) {
        match = &option;
      } else if (arg.compare(0, long_eq.size(), long_eq) == 0) {
        match = &option;
        value = arg.substr(long_eq.size());
        has_value = true;
      }
      // The first matching row ends the search; no two rows share a spelling, so the order does
      // not matter.
      if (match != nullptr) break;
    }
    if (match == nullptr) {
      *error = "unknown argument '" + arg + "'";
      return false;
    }
    if (!has_value) {
      // The value is taken as it is, even when it starts with '-': a command or an empty timeout
      // may look like anything.
      if (i + 1 >= argc) {
        *error = std::string("option ") + match->long_name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    // Assigns through the member pointer; an option given twice keeps its last value.
    options->*(match->field) = value;
  }
  return true;
}

std::string Usage(const char* program, const char* library) {
  std::string p = program;
  return "Usage: " + p +
         " [-d DEVICE] [-t SECONDS] [-c COMMAND]\n"
         "Sends one command of the printer's Velmora language through the Tamrisk driver and\n"
         "prints the printer's reply, one line per line, as the Velmora window lists it.\n"
         "\n"
         "  -d, --device DEVICE    port the driver opens (default " +
         kDefaultDevice +
         ")\n"
         "  -t, --timeout SECONDS  time limit of the command's first reply byte; empty: the\n"
         "                         command's own (default " +
         kDefaultTimeout +
         ")\n"
         "  -c, --command TEXT     the command (default " +
         kDefaultCommand +
         ")\n"
         "  -h, --help             this text\n"
         "\n"
         "The driver library " +
         library +
         " is loaded by name, from beside the program or the\n"
         "library search path. The reply is captured in " +
         kReplyFile +
         " in the current\n"
         "directory, as the window does. Messages go to standard error.\n"
         "Exit status: 0 the reply was printed; 1 an error was reported; 2 bad arguments.\n";
}

}  // namespace velmora
