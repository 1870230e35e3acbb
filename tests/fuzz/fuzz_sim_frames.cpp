// The simulated printer's frame reader and the rules behind it, on any byte stream as a terminal
// may send it: the reader cuts it into frames, the fiscal codes go to the fiscal rules (a memory of
// its own, its clock moving on between frames) and the others to the plain replies. Nothing may
// crash or read outside a buffer; every frame gets an answer; and the memory the stream leaves is
// one that the next start loads: saved, it loads again, and saved again it is the same text.
//
// Input: a byte choosing how far the host's clock moves between frames (the table below), then
// the stream; the line goes once the stream is read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiscal/fiscal_printer.h"
#include "fiscal/fiscal_rules.h"
#include "fiscal/memory_file.h"
#include "printer/frame_reader.h"
#include "printer/replies.h"

namespace {

void Check(bool ok, const char* what, const std::string& detail = std::string()) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_sim_frames: %s %s\n", what, detail.c_str());
    std::abort();
  }
}

constexpr int64_t kStart = 1797242400;  // 14/12/2026 10:00:00 on the host's clock
// Seconds between frames: none, a moment, a minute, an hour, the next day, past midnight on a
// long day, and backwards (the host's clock set back).
constexpr int64_t kSteps[] = {0, 1, 60, 3600, 86400, 50000, -3600, -86400};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int64_t step = kSteps[data[0] % (sizeof kSteps / sizeof kSteps[0])];
  int64_t now = kStart;
  ecfsim::FiscalPrinter fiscal([&now] { return now; });
  ecfsim::ReplySettings settings;

  size_t at = 1;
  ecfsim::FrameReader reader([&](int) { return at < size ? data[at++] : -2; });
  for (;;) {
    std::string frame;
    const ecfsim::FrameReader::Result result = reader.Next(&frame, 0);
    if (result == ecfsim::FrameReader::Result::kLineGone) break;
    if (result != ecfsim::FrameReader::Result::kFrame) continue;
    Check(frame.size() >= 4 && frame[0] == '\x1b' && frame[1] == 'f', "a frame without its head");
    std::string reply, roll;
    if (!fiscal.Take(frame, &reply, &roll)) {
      Check(!ecfsim::IsFiscalCode(frame.substr(2, 2)), "a fiscal code was not answered");
      reply = ecfsim::BuildReply(frame, settings);
    }
    Check(!reply.empty(), "a frame without an answer");
    now += step;
  }

  // The next start: what the printer would have written, read back.
  const std::string saved = ecfsim::SaveMemory(fiscal.Memory());
  ecfsim::FiscalMemory loaded;
  std::string error;
  bool old_format = true;
  Check(ecfsim::LoadMemory(saved, &loaded, &error, &old_format),
        "the memory the stream left does not load:", error);
  Check(!old_format, "the memory saved is of an old format");
  Check(ecfsim::SaveMemory(loaded) == saved, "the memory loaded saves otherwise");
  return 0;
}
