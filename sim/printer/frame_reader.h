// Cuts the byte stream from the driver into whole command frames.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace ecfsim {

class FrameReader {
 public:
  // Returns one byte (0..255), or a negative value: -1 nothing within timeout_ms, -2 line gone.
  using ByteSource = std::function<int(int timeout_ms)>;

  enum class Result { kFrame, kIdle, kLineGone };

  // byte_gap_ms: longest pause inside a frame before the partial frame is dropped.
  explicit FrameReader(ByteSource source, int byte_gap_ms = 2000);

  // Waits up to idle_ms for a frame to start. kFrame puts the whole frame in *frame; kIdle means
  // nothing usable arrived yet (bytes outside a frame are dropped while resynchronising).
  Result Next(std::string* frame, int idle_ms);

  // Pause after the short form of the check frame "34" in which its 20 extra bytes must start.
  static constexpr int kCheckTailGapMs = 30;

 private:
  int Take(int timeout_ms);
  // Appends count bytes to *frame, the first within first_ms, the rest within the byte gap.
  // 1: all read; 0: the first never came; -1: the frame broke off; -2: line gone.
  int TakeBody(std::string* frame, int count, int first_ms);
  // Drops the leading ESC and puts back what follows it, so the next ESC can start a frame.
  void Resync(const std::string& partial);
  Result ReadRest(std::string* frame);

  ByteSource source_;
  int byte_gap_ms_;
  std::deque<int> pushed_back_;
};

}  // namespace ecfsim
