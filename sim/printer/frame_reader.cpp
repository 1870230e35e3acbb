#include "printer/frame_reader.h"

#include <cctype>

#include "commands/layouts.h"

namespace ecfsim {

namespace {
constexpr int kEsc = 0x1B;
constexpr int kLineGone = -2;
constexpr int kRawLengthDigits = 4;  // "60": the text length at offset 4
}  // namespace

FrameReader::FrameReader(ByteSource source, int byte_gap_ms)
    : source_(std::move(source)), byte_gap_ms_(byte_gap_ms) {}

int FrameReader::Take(int timeout_ms) {
  if (!pushed_back_.empty()) {
    int b = pushed_back_.front();
    pushed_back_.pop_front();
    return b;
  }
  return source_(timeout_ms);
}

int FrameReader::TakeBody(std::string* frame, int count, int first_ms) {
  for (int i = 0; i < count; ++i) {
    int b = Take(i == 0 ? first_ms : byte_gap_ms_);
    if (b == kLineGone) return -2;
    if (b < 0) return i == 0 ? 0 : -1;
    frame->push_back(static_cast<char>(b));
  }
  return 1;
}

void FrameReader::Resync(const std::string& partial) {
  for (size_t i = partial.size(); i-- > 1;) {
    pushed_back_.push_front(static_cast<unsigned char>(partial[i]));
  }
}

FrameReader::Result FrameReader::Next(std::string* frame, int idle_ms) {
  int b = Take(idle_ms);
  if (b == kLineGone) return Result::kLineGone;
  if (b != kEsc) return Result::kIdle;  // timeout, or a stray byte between frames
  frame->assign(1, static_cast<char>(kEsc));
  int r = TakeBody(frame, 3, byte_gap_ms_);
  if (r == -2) return Result::kLineGone;
  if (r != 1 || (*frame)[1] != 'f') {
    Resync(*frame);
    return Result::kIdle;
  }
  return ReadRest(frame);
}

FrameReader::Result FrameReader::ReadRest(std::string* frame) {
  const char code[3] = {(*frame)[2], (*frame)[3], 0};
  int lengths[2] = {0, 0};
  int count = tamrisk::ExpectedFrameLengths(code, lengths);
  int r = 1;
  if (count == 0 && code[0] == '6' && code[1] == '0') {
    // The raw command carries its own length: four digits, then that many bytes of text.
    r = TakeBody(frame, kRawLengthDigits, byte_gap_ms_);
    for (size_t i = 4; r == 1 && i < frame->size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>((*frame)[i]))) r = -1;
    }
    if (r == 1) r = TakeBody(frame, std::stoi(frame->substr(4)), byte_gap_ms_);
  } else if (count == 0) {
    r = -1;  // unknown code
  } else {
    r = TakeBody(frame, lengths[0] - 4, byte_gap_ms_);
    if (r == 1 && count == 2) {
      // The check frame has a short and an extended form: the extra bytes follow at once or not at
      // all, since the driver waits for the answer before it sends anything else.
      int tail = TakeBody(frame, lengths[1] - lengths[0], kCheckTailGapMs);
      if (tail != 0) r = tail;
    }
  }
  if (r == -2) return Result::kLineGone;
  if (r != 1) {
    Resync(*frame);
    return Result::kIdle;
  }
  return Result::kFrame;
}

}  // namespace ecfsim
