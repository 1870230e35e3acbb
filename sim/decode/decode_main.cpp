// ecfdecode: reads frames recorded by ecfsim (one hex line per frame) from standard input and
// prints each as the export that sends it and its fields, its texts decoded from Windows-1252 for
// the terminal.
// ecfdecode --status [BYTE...]: what the fiscal mode's status bytes mean (all of them, or those
// given, in decimal).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "decode/frame_describe.h"
#include "fiscal/fiscal_status.h"
#include "os/console.h"

namespace {

// Also the text of the manual page, which is made from --help.
const char kUsage[] =
    "usage: ecfdecode < frames.hex\n"
    "       ecfdecode --status [BYTE...]\n"
    "Reads the frames the simulated printer recorded (ecfsim --record FILE: one frame a line, in\n"
    "hex) from standard input and prints each as the export that sends it and its fields.\n"
    "Texts are the printer's Windows-1252: shown as their characters under a UTF-8 locale (and on\n"
    "Windows), so a text sent in another encoding shows as the wrong characters it prints as;\n"
    "under another locale (LC_ALL=C) every byte above 127 is shown as <XX>, its value in hex.\n"
    "  --status [BYTE...]  what the fiscal mode's status bytes mean: all of them, or the bytes\n"
    "                      given (in decimal)\n"
    "  --help              this text\n";

std::string StatusLine(int status) {
  std::string line = std::to_string(status);
  if (status > ' ' && status < 127) line += std::string(" '") + static_cast<char>(status) + "'";
  return line + ": " + ecfsim::FiscalStatusMeaning(static_cast<uint8_t>(status)) + "\n";
}

int ShowStatuses(const std::vector<std::string>& bytes) {
  std::string out;
  if (bytes.empty()) {
    for (size_t i = 0; i < ecfsim::kFiscalStatusCount; ++i) {
      out += StatusLine(ecfsim::kFiscalStatusTable[i].byte);
    }
  }
  for (const std::string& text : bytes) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 255) {
      ecfsim::WriteOut(out);
      ecfsim::WriteError("ecfdecode: not a status byte: " + text + "\n");
      return 2;
    }
    out += StatusLine(static_cast<int>(value));
  }
  ecfsim::WriteOut(out);
  return 0;
}

// A recorded line, without the carriage return a Windows editor may have left at its end.
bool ReadLine(std::string* line) {
  if (!std::getline(std::cin, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = ecfsim::ProgramArguments(argc, argv);
  if (!args.empty() && args[0] == "--status") {
    return ShowStatuses(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    ecfsim::WriteOut(kUsage);
    return 0;
  }
  if (!args.empty()) {
    ecfsim::WriteError(kUsage);
    return 2;
  }
  const ecfsim::TextStyle style =
      ecfsim::TerminalTakesUtf8() ? ecfsim::TextStyle::kUtf8 : ecfsim::TextStyle::kEscaped;
  std::string line;
  std::string frame;
  while (ReadLine(&line)) {
    if (line.empty()) continue;
    if (!ecfsim::FromHex(line, &frame)) {
      ecfsim::WriteOut("not a recorded frame: " + line + "\n");
      continue;
    }
    ecfsim::WriteOut(ecfsim::DescribeFrame(frame, style) + "\n");
  }
  return 0;
}
