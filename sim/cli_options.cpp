/*
 * Turns the simulator's command-line arguments into settings on a SimPrinter and fields of
 * CliOptions. ParseCommandLine walks the arguments in order: bare flags take effect at once, and
 * an option that TakesValue accepts consumes the next argument, which ApplyValue routes to its
 * parser. The first bad option stops the walk with *error set, and the settings already applied
 * stay in place. Unescape turns the escapes of text values into their bytes.
 */
#include "cli_options.h"

#include <cctype>
#include <cstdlib>

namespace ecfsim {

// Text shown for --help; the escapes listed at its end are those that Unescape reads.
const char kUsage[] =
    "usage: ecfsim [options]\n"
    "Simulated fiscal printer on a pseudo-terminal. Prints the device path on the first line,\n"
    "then answers frames until SIGTERM or SIGINT (or the end of stdin, with --stdin-lifetime).\n"
    "  --status CODE=BYTE     status byte (0..255) answered to command CODE (default 33)\n"
    "  --silent CODE[:N]      no answer to CODE, for the next N frames or for all\n"
    "  --delay MS             pause before every answer\n"
    "  --partial K            send only K of the 30 bytes of register data (\"04\")\n"
    "  --pace                 pace both directions as a 9600-baud line\n"
    "  --hang-up-after N      close the line after receiving the N-th frame, without answering\n"
    "  --reading-text TEXT    data stream of a reading (\"16\", modes 4..7), before its ETX\n"
    "  --cmc7 TEXT            CMC-7 data sent after status 2 (\"53\")\n"
    "  --free-text TEXT       answer to a raw command (\"60\"); default: an echo\n"
    "  --register-data TEXT   register data (\"04\"); default: derived from the register\n"
    "  --record FILE          append every frame to FILE as a line of lowercase hex\n"
    "  --roll FILE            append the paper roll to FILE\n"
    "  --stdin-lifetime       exit when stdin reaches end of file\n"
    "  --fiscal               follow the fiscal rules: refuse what a fiscal printer refuses,\n"
    "                         print real receipts, answer register reads with counters\n"
    "  --state FILE           keep the fiscal memory in FILE between runs (implies --fiscal)\n"
    "TEXT may hold \\n, \\r, \\t, \\\\ and \\xHH.\n";

namespace {

// The whole text must be a base-10 number: '12x' fails on *end. A value out of range fails the
// check, and so does one that strtol clamps to long's limits.
bool ParseInt(const std::string& text, int low, int high, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

bool IsCode(const std::string& code) {
  return code.size() == 2 && std::isdigit(static_cast<unsigned char>(code[0])) &&
         std::isdigit(static_cast<unsigned char>(code[1]));
}

// '04=1' answers command '04' with status byte 1; the code must be exactly two decimal digits and
// the byte 0..255.
bool ApplyStatus(const std::string& value, SimPrinter* printer) {
  size_t eq = value.find('=');
  int status = 0;
  if (eq == std::string::npos || !IsCode(value.substr(0, eq)) ||
      !ParseInt(value.substr(eq + 1), 0, 255, &status)) {
    return false;
  }
  printer->SetStatus(value.substr(0, eq), static_cast<uint8_t>(status));
  return true;
}

// '16:3' keeps command '16' silent for the next three frames. Without a colon, substr up to npos
// takes the whole value as the code, and the silence covers all frames.
bool ApplySilent(const std::string& value, SimPrinter* printer) {
  size_t colon = value.find(':');
  int frames = SimPrinter::kAlways;
  if (!IsCode(value.substr(0, colon))) return false;
  if (colon != std::string::npos && !ParseInt(value.substr(colon + 1), 1, 1000000, &frames)) {
    return false;
  }
  printer->SetSilent(value.substr(0, colon), frames);
  return true;
}

// Options whose value is a number in a range.
bool ApplyNumber(const std::string& name, const std::string& value, SimPrinter* printer) {
  int n = 0;
  // 3600000 milliseconds is one hour; --partial stops at the 30 bytes of register data.
  if (name == "--delay" && ParseInt(value, 0, 3600000, &n)) {
    printer->SetDelay(n);
  } else if (name == "--partial" && ParseInt(value, 0, 30, &n)) {
    printer->SetPartialReply(n);
  } else if (name == "--hang-up-after" && ParseInt(value, 1, 1000000, &n)) {
    printer->SetHangUpAfter(n);
  } else {
    return false;
  }
  return true;
}

// Options whose value is a text of the answers.
bool ApplyText(const std::string& name, const std::string& value, SimPrinter* printer) {
  // Escapes are resolved before any setter sees the text, so '\x02' reaches the printer as one
  // byte.
  const std::string text = Unescape(value);
  if (name == "--reading-text") {
    printer->SetReadingText(text);
  } else if (name == "--cmc7") {
    printer->SetCmc7Data(text);
  } else if (name == "--free-text") {
    printer->SetFreeText(text);
  } else if (name == "--register-data") {
    printer->SetRegisterData(text);
  } else {
    return false;
  }
  return true;
}

// One option that takes a value. False when the value is bad.
bool ApplyValue(const std::string& name, const std::string& value, SimPrinter* printer,
                CliOptions* options) {
  if (name == "--status") return ApplyStatus(value, printer);
  if (name == "--silent") return ApplySilent(value, printer);
  if (name == "--record") {
    options->record_file = value;
    return !value.empty();
  }
  if (name == "--roll") {
    options->roll_file = value;
    return !value.empty();
  }
  // --state also turns fiscal mode on, wherever --fiscal stands among the arguments or whether it
  // is given at all.
  if (name == "--state") {
    options->state_file = value;
    options->fiscal = true;
    return !value.empty();
  }
  // Any other name is a number or a text option; a name that neither recognises also ends as a bad
  // value.
  return ApplyNumber(name, value, printer) || ApplyText(name, value, printer);
}

bool TakesValue(const std::string& name) {
  // Every name here must also be handled in ApplyValue; a name listed here but not handled there
  // is reported as a bad value, not as an unknown option.
  static const char* const kNames[] = {"--status", "--silent", "--delay", "--partial",
                                       "--hang-up-after", "--reading-text", "--cmc7",
                                       "--free-text", "--register-data", "--record", "--roll",
                                       "--state"};
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// Both digits must lie inside the text, so a '\x4' at the very end is not a hex escape.
bool IsHexPair(const std::string& text, size_t at) {
  return at + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) &&
         std::isxdigit(static_cast<unsigned char>(text[at + 1]));
}

}  // namespace

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash as the last character has nothing to escape and is kept as it stands.
    if (c != '\\' || i + 1 == text.size()) {
      out.push_back(c);
      continue;
    }
    char e = text[++i];
    if (e == 'n') {
      out.push_back('\n');
    } else if (e == 'r') {
      out.push_back('\r');
    } else if (e == 't') {
      out.push_back('\t');
    } else if (e == 'x' && IsHexPair(text, i + 1)) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(e);  // a backslash, or anything unknown: the character itself
    }
  }
  return out;
}

bool ParseCommandLine(const std::vector<std::string>& args, SimPrinter* printer,
                      CliOptions* options, std::string* error) {
  // When a value is taken, i moves past it inside the loop, so that value is never read as an
  // option name.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--pace") {
      printer->SetPacing(true);
    } else if (name == "--fiscal") {
      options->fiscal = true;
    } else if (name == "--stdin-lifetime") {
      options->stdin_lifetime = true;
    } else if (name == "--help" || name == "-h") {
      // --help only sets a flag, and parsing goes on, so a bad option after it still fails.
      options->help = true;
    } else if (!TakesValue(name)) {
      *error = "unknown option " + name;
      return false;
    } else if (i + 1 == args.size()) {
      *error = name + " needs a value";
      return false;
    } else if (!ApplyValue(name, args[++i], printer, options)) {
      *error = "bad value for " + name + ": " + args[i];
      return false;
    }
  }
  return true;
}

}  // namespace ecfsim
