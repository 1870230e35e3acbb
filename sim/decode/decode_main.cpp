// ecfdecode: reads frames recorded by ecfsim (one hex line per frame) from standard input and
// prints each as the export that sends it and its fields.
// ecfdecode --status [BYTE...]: what the fiscal mode's status bytes mean (all of them, or those
// given, in decimal).
#include <cstdlib>
#include <iostream>
#include <string>

#include "decode/frame_describe.h"
#include "fiscal/fiscal_status.h"

namespace {

// Also the text of the manual page, which is made from --help.
const char kUsage[] =
    "usage: ecfdecode < frames.hex\n"
    "       ecfdecode --status [BYTE...]\n"
    "Reads the frames the simulated printer recorded (ecfsim --record FILE: one frame a line, in\n"
    "hex) from standard input and prints each as the export that sends it and its fields.\n"
    "  --status [BYTE...]  what the fiscal mode's status bytes mean: all of them, or the bytes\n"
    "                      given (in decimal)\n"
    "  --help              this text\n";

void ShowStatus(int status) {
  std::cout << status;
  if (status > ' ' && status < 127) std::cout << " '" << static_cast<char>(status) << "'";
  std::cout << ": " << ecfsim::FiscalStatusMeaning(static_cast<uint8_t>(status)) << "\n";
}

int ShowStatuses(int argc, char** argv) {
  if (argc == 2) {
    for (size_t i = 0; i < ecfsim::kFiscalStatusCount; ++i) {
      ShowStatus(ecfsim::kFiscalStatusTable[i].byte);
    }
    return 0;
  }
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long value = std::strtol(argv[i], &end, 10);
    if (*argv[i] == '\0' || *end != '\0' || value < 0 || value > 255) {
      std::cerr << "ecfdecode: not a status byte: " << argv[i] << "\n";
      return 2;
    }
    ShowStatus(static_cast<int>(value));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--status") return ShowStatuses(argc, argv);
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc >= 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string line;
  std::string frame;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (!ecfsim::FromHex(line, &frame)) {
      std::cout << "not a recorded frame: " << line << "\n";
      continue;
    }
    std::cout << ecfsim::DescribeFrame(frame) << "\n";
  }
  return 0;
}
