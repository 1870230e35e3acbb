// How the ecfsim program is told to stop: SIGTERM or SIGINT on POSIX (posix/stop_posix.cpp);
// Ctrl+C, Ctrl+Break or the console closing on Windows (win32/stop_win32.cpp); and, with
// --stdin-lifetime, the end of its standard input on both.
#pragma once

namespace ecfsim {

// Called first in main, before any thread starts.
void PrepareStop();
// Returns once the program is told to stop.
void WaitForStop(bool stdin_lifetime);

}  // namespace ecfsim
