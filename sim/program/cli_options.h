// Command line of the ecfsim program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer/sim_printer.h"
#include "web/web_options.h"

namespace ecfsim {

struct CliOptions {
  bool stdin_lifetime = false;
  bool help = false;
  std::string record_file;
  std::string roll_file;
  bool fiscal = false;         // --fiscal, or implied by --state
  std::string state_file;      // --state: the fiscal memory between runs
  int64_t clock_offset_s = 0;  // --clock-offset: added to the host's clock in the fiscal mode
  ListenOptions listen;        // --listen, --listen-rfc2217, --listen-any: the line on a TCP port
  web::WebOptions web;         // --web, --web-any: the page
  // Set before parsing: the command line is UTF-8 (a UTF-8 locale; always on Windows), so the
  // characters of a TEXT are turned into the printer's Windows-1252 bytes. Otherwise a TEXT's
  // bytes go as they are.
  bool text_in_utf8 = false;
};

// Applies the behaviour options to the printer and returns the rest in *options.
// False with a message in *error for an unknown option or a bad value.
bool ParseCommandLine(const std::vector<std::string>& args, SimPrinter* printer,
                      CliOptions* options, std::string* error);

// The options that change how the printer answers (those ParseCommandLine applies to the
// printer), as the page sends them while the printer runs: all applied, or none and the reason in
// *error. The others (files, the line, the mode, the clock, the page) are for the start alone.
bool ApplyBehaviourOptions(const std::vector<std::string>& args, SimPrinter* printer,
                           std::string* error);

// Turns \n, \r, \t, \\ and \xHH in a command-line text into the bytes they stand for.
std::string Unescape(const std::string& text);

extern const char kUsage[];

}  // namespace ecfsim
