// The trace writer on arbitrary bytes: each event is stored exactly as its label and bytes with
// every LF as CR LF and nothing else changed, in one write when it holds a frame of at most the
// CommandFrame's size.
//
// Input: one byte choosing how the bytes are written (raw with their count, or as text up to the
// first zero byte), then the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/driver_state.h"
#include "core/trace_log.h"
#include "fakes.h"
#include "../text_mode.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_trace: %s\n", what);
    std::abort();
  }
}

}  // namespace

using namespace tamrisk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing::FakePlatform* os = new testing::FakePlatform;
  if (size < 1) return 0;
  bool as_text = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  os->files.files.clear();
  State().trace_on = true;

  // The file and its header first, so that the event below is one visit to an existing file.
  TraceText("\nfirst");
  const std::string before = os->files.Read("Mon.log");
  const int appends = os->files.appends;

  std::string written = as_text ? bytes.substr(0, bytes.find('\0')) : bytes;
  if (as_text) {
    TraceStamped("\nRX [%.8s %03dms] - ", bytes.c_str(), 0);
  } else {
    TraceStamped("\nTX [%.8s %03dms] - ", bytes.data(), static_cast<int>(bytes.size()));
  }
  // An empty raw event is a length of 0: the text up to the first zero byte, here nothing.
  const std::string label = as_text ? "\nRX [10:20:30 045ms] - " : "\nTX [10:20:30 045ms] - ";
  const std::string after = os->files.Read("Mon.log");
  Check(after.compare(0, before.size(), before) == 0, "what was in the file stays");
  Check(after.substr(before.size()) == Stored(label + written), "the event is stored exactly");
  if (written.size() <= 4104) Check(os->files.appends == appends + 1, "the event is one write");
  return 0;
}
