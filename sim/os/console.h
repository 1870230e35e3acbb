// The programs' side of the terminal: their arguments and what they print, in the text the
// terminal shows. Paths and texts inside the simulator are UTF-8 on every system; on Windows the
// arguments come from the wide command line (a folder such as C:\Kasa Łódź arrives whole, where
// the ANSI code page would turn it into "L?dz") and the console is written in UTF-16.
// POSIX in posix/console_posix.cpp, Win32 in win32/console_win32.cpp, chosen by the build.
#pragma once

#include <string>
#include <vector>

namespace ecfsim {

// The program's arguments after its name: as given on POSIX; UTF-8 on Windows.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether UTF-8 text reaches the person reading the output as the characters it holds. POSIX:
// when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8; under LC_ALL=C and other
// character sets a program shows the bytes above 0x7F escaped instead. Windows: always, since a
// console is written in UTF-16 and a file or pipe gets UTF-8.
bool TerminalTakesUtf8();

// Writes UTF-8 text to standard output or standard error as the terminal shows it: the bytes as
// they are on POSIX; on Windows UTF-16 to a console, and UTF-8 with CR LF line ends to a file or
// pipe.
void WriteOut(const std::string& text);
void WriteError(const std::string& text);

// One message of the simulated printer on its console (standard error): "ecfsim: TEXT".
void Notice(const std::string& text);

}  // namespace ecfsim
