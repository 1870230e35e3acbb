// Helpers shared by the command exports.
#pragma once

#include <initializer_list>

#include "commands/layouts.h"

namespace tamrisk {

// Writes the frame of a command code from its layout row and arguments, then runs its exchange,
// all under the exports' lock (ExclusiveCall): an export that is this one call needs nothing more.
// An export that does anything else with the frame, the reply or the port takes ExclusiveCall
// itself, first thing, for its whole body.
int SendFixedFrame(const char* code, std::initializer_list<const char*> args);

// Runs the exchange of a frame already written, with its layout row's arguments.
int SendWrittenFrame(const CommandLayout& row);

const CommandLayout& Layout(const char* code);

// After an X or Z report: polls the printer's status until it answers (see the definition).
void WaitForReportEnd();

}  // namespace tamrisk
