// The faults a test or the command line sets on the printer, and what they make of one frame: no
// answer, an answer lost after the frame is carried out, a hang-up, a delay, a 9600-baud pace, an
// answer in pieces. Plain data; SimPrinter keeps it under its lock.
#pragma once

#include <map>
#include <string>

#include "printer/replies.h"

namespace ecfsim {

struct Faults {
  static constexpr int kAlways = -1;  // silent or lost_reply: every frame of the code from now on
  static constexpr char kAnyCode[] = "**";  // silent or lost_reply: frames of every code

  std::map<std::string, int> silent;      // by code: frames left without an answer, or kAlways
  std::map<std::string, int> lost_reply;  // by code: frames carried out whose answer is lost
  int delay_ms = 0;                       // a pause before every answer
  bool pacing = false;                    // both directions at 9600 baud
  int hang_up_after = 0;                  // the frame, counted from now, that closes the line
  int chunk_bytes = 0;                    // answers in pieces of this many bytes; 0: whole
  int chunk_pause_ms = 0;                 // the pause between pieces
  bool printer_error = false;             // every frame answered kPrinterError and none carried out
};

// What the printer does with one frame.
struct Plan {
  bool answer = true;
  bool lose_reply = false;     // carried out, answer not sent
  bool paper_out = false;      // the roll could not be written: documents are refused
  bool printer_error = false;  // answered kPrinterError, not carried out
  bool hang_up = false;
  bool pacing = false;
  int delay_ms = 0;
  int chunk_bytes = 0;
  int chunk_pause_ms = 0;
  ReplySettings replies;
};

// The plan for a frame of the code, counting it against the faults that last some frames (those
// set for the code itself first, then those set for kAnyCode).
Plan PlanFrame(Faults* faults, const std::string& code);

}  // namespace ecfsim
