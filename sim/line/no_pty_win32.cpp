/*
 * On Windows no pseudo-terminal is ever opened: this returns null and, when error is given, a
 * reason pointing to a TCP port.
 */
#include "line/make_line.h"

namespace ecfsim {

std::unique_ptr<Line> OpenPseudoTerminal(std::string* error) {
  if (error != nullptr) {
    *error = "no pseudo-terminals on Windows: put the printer on a TCP port with "
             "--listen [HOST:]PORT (for example --listen 4001)";
  }
  return nullptr;
}

}  // namespace ecfsim
