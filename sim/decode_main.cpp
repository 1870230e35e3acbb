// ecfdecode: reads frames recorded by ecfsim (one hex line per frame) from standard input and
// prints each as the export that sends it and its fields.
#include <iostream>
#include <string>

#include "frame_describe.h"

int main() {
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
