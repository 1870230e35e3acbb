#include "printer/faults.h"

namespace ecfsim {

namespace {

// True when the code has frames left in the count (kAlways: all), and takes one.
bool TakeOne(std::map<std::string, int>* counts, const std::string& code) {
  auto it = counts->find(code);
  if (it == counts->end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

bool TakeOneOfCodeOrAny(std::map<std::string, int>* counts, const std::string& code) {
  return TakeOne(counts, code) || TakeOne(counts, Faults::kAnyCode);
}

}  // namespace

Plan PlanFrame(Faults* faults, const std::string& code) {
  Plan plan;
  plan.pacing = faults->pacing;
  plan.delay_ms = faults->delay_ms;
  plan.chunk_bytes = faults->chunk_bytes;
  plan.chunk_pause_ms = faults->chunk_pause_ms;
  plan.printer_error = faults->printer_error;
  if (faults->hang_up_after > 0 && --faults->hang_up_after == 0) plan.hang_up = true;
  // A silent frame is not carried out, so its reply cannot be lost as well.
  if (TakeOneOfCodeOrAny(&faults->silent, code)) {
    plan.answer = false;
    return plan;
  }
  plan.lose_reply = TakeOneOfCodeOrAny(&faults->lost_reply, code);
  return plan;
}

}  // namespace ecfsim
