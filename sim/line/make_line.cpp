/*
 * Chooses the printer's line: a pseudo-terminal when the port is negative, otherwise a TCP
 * listener opened with the given options.
 */
#include "line/make_line.h"

namespace ecfsim {

std::unique_ptr<Line> MakeLine(const ListenOptions& listen, std::string* error) {
  if (listen.port < 0) return OpenPseudoTerminal(error);
  auto tcp = std::make_unique<TcpLine>();
  if (!tcp->Open(listen, error)) return nullptr;
  return tcp;
}

}  // namespace ecfsim
