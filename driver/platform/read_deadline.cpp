#include "platform/read_deadline.h"

namespace tamrisk {

namespace {

constexpr uint32_t kMaxDword = 0xFFFFFFFFu;
constexpr uint64_t kUsPerMs = 1000;

// now + ms, or kNever when that lies beyond what the clock can count.
uint64_t After(uint64_t now_us, uint64_t ms) {
  const uint64_t room_ms = (ReadDeadline::kNever - now_us) / kUsPerMs;
  return ms >= room_ms ? ReadDeadline::kNever : now_us + ms * kUsPerMs;
}

}  // namespace

ReadDeadline::ReadDeadline(const PortTimeouts& t, uint32_t count, uint64_t now_us) {
  if (t.interval_ms == kMaxDword && t.total_multiplier_ms == 0 && t.total_constant_ms == 0) {
    total_end_ = now_us;  // at once, with whatever is queued
    return;
  }
  if (t.interval_ms == kMaxDword && t.total_multiplier_ms == kMaxDword &&
      t.total_constant_ms != kMaxDword) {
    // Up to the constant for the first byte; after it, no wait for more.
    total_end_ = After(now_us, t.total_constant_ms);
    interval_ = 0;
    return;
  }
  const uint64_t total_ms =
      static_cast<uint64_t>(count) * t.total_multiplier_ms + t.total_constant_ms;
  if (total_ms != 0) total_end_ = After(now_us, total_ms);
  if (t.interval_ms != 0 && t.interval_ms != kMaxDword) {
    interval_ = static_cast<uint64_t>(t.interval_ms) * kUsPerMs;
  }
}

void ReadDeadline::BytesArrived(uint64_t now_us) { last_bytes_ = now_us; }

uint64_t ReadDeadline::End() const {
  if (last_bytes_ == kNever || interval_ == kNever) return total_end_;
  const uint64_t quiet_end = interval_ >= kNever - last_bytes_ ? kNever : last_bytes_ + interval_;
  return quiet_end < total_end_ ? quiet_end : total_end_;
}

uint64_t ReadDeadline::Left(uint64_t now_us) const {
  const uint64_t end = End();
  if (end == kNever) return kNever;
  return now_us >= end ? 0 : end - now_us;
}

}  // namespace tamrisk
