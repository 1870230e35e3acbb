/*
 * Keeps the page-side record of the run, on the page's thread. Frame numbers each frame, stores
 * its JSON, and extends the roll, marking cuts. ChangedPanels rebuilds the memory and faults
 * panels and emits only those that differ from what was last sent. Snapshot packs all of it into
 * one "state" event for a page that connects or fell behind.
 */
#include "web/page_model.h"

#include "decode/frame_fields.h"
#include "web/json_text.h"
#include "web/page_json.h"

namespace ecfsim::web {

namespace {

// Written into roll_text_ where a document ends, for the downloaded roll.
constexpr char kCutText[] = "- - - - - - - - - - - - - - - - - - - - - - - -\n";

// Drops from the front, so the newest count items stay.
template <typename T>
void KeepLast(std::deque<T>* items, size_t count) {
  while (items->size() > count) items->pop_front();
}

}  // namespace

std::string SseEvent(const char* name, const std::string& json) {
  return std::string("event: ") + name + "\ndata: " + json + "\n\n";
}

std::string PageModel::Frame(const FrameEvent& event) {
  const bool fiscal = printer_->fiscal() != nullptr;
  // seq_ is incremented first, so the first frame is 1, and it also serves as the frame count of
  // the plain panel.
  const std::string json = FrameJson(event, ++seq_, fiscal);
  frames_.push_back(json);
  KeepLast(&frames_, kKeptFrames);
  for (const std::string& line : RollLinesUtf8(event.roll)) {
    roll_.push_back(JsonQuoted(line));
    roll_text_ += line + "\n";
  }
  if (EndsDocument(FrameCode(event.frame), event.roll, fiscal)) {
    ++documents_;
    // The page draws a cut where the roll holds null instead of a line.
    roll_.push_back("null");
    roll_text_ += kCutText;
  }
  // Trims roll_ only; roll_text_ keeps the whole roll for the download.
  KeepLast(&roll_, kKeptRollLines);
  return SseEvent("frame", json);
}

std::string PageModel::MemoryPanel() const {
  const FiscalPrinter* fiscal = printer_->fiscal();
  if (fiscal == nullptr) return PlainJson(seq_, documents_);
  int64_t printer_time = 0;
  const FiscalMemory memory = fiscal->Memory(&printer_time);
  return MemoryJson(memory, printer_time);
}

std::string PageModel::ChangedPanels() {
  std::string events;
  std::string memory = MemoryPanel();
  // Compared with the JSON last sent, so an unchanged panel adds no event.
  if (memory != memory_) {
    memory_ = std::move(memory);
    events += SseEvent("memory", memory_);
  }
  std::string behaviours = BehavioursJson(printer_->CurrentBehaviours());
  if (behaviours != behaviours_) {
    behaviours_ = std::move(behaviours);
    events += SseEvent("faults", behaviours_);
  }
  return events;
}

// The panels as they are now; those last sent to the other pages are left as they were, so that
// the next ChangedPanels still tells them of a change.
std::string PageModel::Snapshot() const {
  // The deques are joined by hand: a size above 1 means "[" already has an item, so a comma goes
  // first.
  std::string frames = "[", roll = "[";
  for (const std::string& f : frames_) frames += (frames.size() > 1 ? "," : "") + f;
  for (const std::string& line : roll_) roll += (roll.size() > 1 ? "," : "") + line;
  const std::string json = JsonObject()
                               .Text("mode", printer_->fiscal() != nullptr ? "fiscal" : "plain")
                               .Text("line", line_)
                               .Number("seq", seq_)
                               .Json("frames", frames + "]")
                               .Json("roll", roll + "]")
                               .Json("memory", MemoryPanel())
                               .Json("faults", BehavioursJson(printer_->CurrentBehaviours()))
                               .Close();
  return SseEvent("state", json);
}

}  // namespace ecfsim::web
