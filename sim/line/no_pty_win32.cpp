#include "line/make_line.h"

namespace ecfsim {

std::unique_ptr<Line> OpenPseudoTerminal(std::string* error) {
  if (error != nullptr) *error = "no pseudo-terminals on Windows: listen on a TCP port";
  return nullptr;
}

}  // namespace ecfsim
