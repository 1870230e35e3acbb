// What the page shows, as JSON: a frame with its answer and what it printed, the fiscal memory,
// and the printer's behaviours (the faults in force). Text from the printer is decoded from
// Windows-1252, as the paper would show it, so a byte sent wrong shows wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fiscal/fiscal_memory.h"
#include "printer/frame_observer.h"
#include "printer/sim_printer.h"

namespace ecfsim::web {

// The roll's text as lines of UTF-8, without their '\n'.
std::vector<std::string> RollLinesUtf8(const std::string& roll);

// True when what a frame printed ends a document, so the paper is cut after it: a document framed
// by '=' lines in the fiscal mode, a closed receipt in the plain one, and the paper cut command.
bool EndsDocument(const std::string& code, const std::string& roll, bool fiscal);

// The answer's meaning in a few words.
std::string AnswerMeaning(const FrameEvent& event);

// {"seq", "time_ms", "code", "name", "fields" (as ecfdecode shows the frame), "reply", "status"
// (-1 when the answer is not a status byte), "meaning", "notes", "refused", "roll", "cut"}
std::string FrameJson(const FrameEvent& event, int64_t seq, bool fiscal);

// The fiscal memory's panel at the printer's time (YYYYMMDDHHMMSS).
std::string MemoryJson(const FiscalMemory& memory, int64_t printer_time);
// The plain mode's panel: it keeps no memory, only what came and what it printed.
std::string PlainJson(int64_t frames, int64_t documents);

// The faults and answer settings in force.
std::string BehavioursJson(const SimPrinter::Behaviours& now);

}  // namespace ecfsim::web
