// What the command line does differently on each system: the driver library's file name, the
// program's name, and the writing of the console's Windows-1252 messages.
#pragma once

namespace velmora {

extern const char kCliProgram[];
extern const char kCliLibrary[];

// Writes a message and a line end to standard error, in the form the terminal reads.
void WriteMessage(const char* ansi_text);

}  // namespace velmora
