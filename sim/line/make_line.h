// The line the printer listens on, chosen by its options: a TCP port when one is given, else a
// pseudo-terminal (POSIX only; on Windows a TCP port is the only line). The printer sees only the
// Line it gets.
#pragma once

#include <memory>
#include <string>

#include "line/line.h"
#include "line/tcp_line.h"

namespace ecfsim {

// The line opened, or null with a reason in *error.
std::unique_ptr<Line> MakeLine(const ListenOptions& listen, std::string* error);

// A pseudo-terminal opened (line/pty_port.cpp), or null with a reason: on Windows always null
// (line/no_pty_win32.cpp).
std::unique_ptr<Line> OpenPseudoTerminal(std::string* error);

}  // namespace ecfsim
