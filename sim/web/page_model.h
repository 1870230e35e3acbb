// What the page shows, kept on the page's thread from the printer's frames: the last frames, the
// roll, and the panels as last sent. Each change comes out as the Server-Sent Events that carry it
// to every open page; a page that connects (or fell behind) gets everything at once.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "printer/frame_observer.h"
#include "printer/sim_printer.h"

namespace ecfsim::web {

constexpr size_t kKeptFrames = 300;      // the frames a page lists
constexpr size_t kKeptRollLines = 5000;  // the end of the roll a page is sent when it connects

// One event of the stream: "event: NAME", its JSON as data, and the blank line that ends it.
std::string SseEvent(const char* name, const std::string& json);

class PageModel {
 public:
  explicit PageModel(SimPrinter* printer) : printer_(printer) {}

  // The event "frame" of one frame: its record and what it printed.
  std::string Frame(const FrameEvent& event);
  // The events "memory" and "faults" for the panels that changed since they were last made.
  std::string ChangedPanels();
  // The event "state": everything a page shows, for a page that connects or fell behind.
  std::string Snapshot() const;
  // The whole roll, as the page shows it (UTF-8).
  const std::string& roll_text() const { return roll_text_; }
  // Where the printer is, as its first line says (the page shows it).
  void set_line(const std::string& line) { line_ = line; }

 private:
  std::string MemoryPanel() const;

  SimPrinter* printer_;
  int64_t seq_ = 0;
  int64_t documents_ = 0;
  std::deque<std::string> frames_;  // JSON, oldest first
  std::deque<std::string> roll_;    // JSON strings of lines; null where the paper was cut
  std::string roll_text_;
  std::string line_;
  std::string memory_;      // JSON of the panel as last made
  std::string behaviours_;  // JSON of the faults as last made
};

}  // namespace ecfsim::web
