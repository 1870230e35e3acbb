// The capture loop fed arbitrary chunk sequences, on the serial link through the fake port and on
// the library link through the fake library's polls, into ecf_LeECF (a reading, ended by the chunk
// that holds byte 3) and ecf_Velmora (ended by the idle limit). The capture file must always be
// the status byte and the stream, up to and including the chunk holding byte 3 for a reading (a
// chunk is searched up to its first zero byte), with every LF stored as CR LF.
//
// On the serial link the bytes arrive at times on the fake clock and the driver's reads group and
// split them as a real port's reads would; the reads are recorded, so that the end-of-text rule is
// checked against the chunks the driver really got. On the library link each poll delivers one
// chunk of the input (an empty one is a poll that brought nothing at once, which the driver follows
// with a pause of at most the rest of the poll's read time-out).
//
// With bit 2 of the switches the capture file fills up after (switches >> 3) * 4 bytes: the capture
// must still take the answer off the line by the same rules, and give 20 when it did not all fit.
//
// Input: a byte of switches (bit 0: ecf_Velmora, bit 1: the library link, bit 2: a file that fills
// up), the status byte, then
// chunks, each as three bytes (the pause before it in steps of 3 ms, up to 381 ms; its length, low
// byte and low four bits of the next) and its bytes. Both captures have an idle limit of one second
// on the whole-second clock: a silence of more than 1,000 ms (pauses and empty chunks in a row) may
// end the capture there; without such a silence, a capture that does not end by byte 3 takes the
// whole stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/frame.h"
#include "fakes.h"
#include "tamrisk.h"
#include "../text_mode.h"

namespace {

using tamrisk::testing::FakePlatform;
using tamrisk::testing::FakeSerialPort;
using tamrisk::testing::Fiscal;

const char kPath[] = "capture.txt";
constexpr size_t kChunkSize = tamrisk::kReplyBufferSize - 1;  // the most one read or poll takes

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_capture: %s\n", what);
    std::abort();
  }
}

bool HoldsEtx(const std::string& chunk) {
  for (char c : chunk) {
    if (c == '\0') return false;
    if (c == '\x03') return true;
  }
  return false;
}

// The fake port, with every read's bytes kept.
class RecordingPort : public FakeSerialPort {
 public:
  std::vector<std::string> reads;
  bool Read(void* data, uint32_t count, uint32_t* received) override {
    bool ok = FakeSerialPort::Read(data, count, received);
    Check(*received <= count, "a read gives no more than asked");
    if (*received > 0) reads.emplace_back(static_cast<const char*>(data), *received);
    return ok;
  }
};

struct Chunk {
  int pause_ms;
  std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool velmora = data[0] & 1;
  const bool library = data[0] & 2;
  const bool fills_up = data[0] & 4;
  const size_t capacity = static_cast<size_t>(data[0] >> 3) * 4;
  const std::string status(1, static_cast<char>(data[1]));
  std::vector<Chunk> chunks;
  for (size_t at = 2; at + 3 <= size;) {
    int pause_ms = (data[at] & 0x7f) * 3;
    size_t len = data[at + 1] | (static_cast<size_t>(data[at + 2] & 0x0f) << 8);
    at += 3;
    if (len > size - at) len = size - at;
    chunks.push_back({pause_ms, std::string(reinterpret_cast<const char*>(data + at), len)});
    at += len;
  }

  FakePlatform os;
  if (fills_up) os.files.capacity = capacity;
  RecordingPort port;
  port.clock = &os.clock;
  std::vector<std::string> delivered;  // what each poll or read brought, in order
  std::deque<Chunk> queue(chunks.begin(), chunks.end());  // the chunks the library has yet to give
  if (library) {
    Fiscal().present = true;
    Fiscal().connect_answer = 1;
    Fiscal().respond = [&](const std::string& request) {
      if (!request.empty()) return status;  // the first exchange's frame
      if (queue.empty()) return std::string();
      Chunk c = queue.front();
      queue.pop_front();
      if (!c.bytes.empty()) os.clock.now_ms += c.pause_ms;
      // A poll takes at most one chunk: the input's longer chunks are cut to what it asks for.
      if (c.bytes.size() > kChunkSize) c.bytes.resize(kChunkSize);
      if (!c.bytes.empty()) delivered.push_back(c.bytes);
      return c.bytes;
    };
  } else {
    tamrisk::ActivePlatform().serial = &port;
    // The stream starts once the frame is on the wire, so the first exchange's purge never sees it.
    port.respond = [&](const std::string&) {
      int64_t at = os.clock.now_ms;
      for (const Chunk& c : chunks) {
        at += c.pause_ms + 1;
        port.arrivals.push_back({at, c.bytes});
      }
      return status;
    };
  }
  Check(ecf_InicializaDLL("COM5") == ECF_OK, "the driver opens");
  ecf_ProximoTimeout("1");  // a reading's idle limit: one second, as ecf_Velmora's
  const int result =
      velmora ? ecf_Velmora("EmiteLeituraX;", kPath) : ecf_LeECF("4", "", "", "", kPath);

  // The silence before each chunk that brings bytes: on the serial link the pauses (each chunk
  // arrives 1 ms after its pause) of the chunk and of the empty chunks before it; on the library
  // link, the read time-out of each empty poll (the longest pause the driver makes after it) and
  // the pause the library takes before the chunk. More than 1,000 ms of it may end the capture, whose idle test looks at
  // whole seconds: before that chunk, or at the end of the stream.
  const int empty_poll_ms = velmora ? 1000 : 20000;  // the polls' read time-outs
  bool may_idle_out = false;
  int quiet_ms = 0;
  for (const Chunk& c : chunks) {
    if (library) {
      quiet_ms += c.bytes.empty() ? empty_poll_ms : c.pause_ms;
    } else {
      quiet_ms += c.pause_ms + 1;
    }
    if (quiet_ms > 1000) may_idle_out = true;
    if (!c.bytes.empty()) quiet_ms = 0;
  }
  std::string stream;
  for (const Chunk& c : chunks) stream += library ? c.bytes.substr(0, kChunkSize) : c.bytes;
  if (!library) {
    // The first read is the first exchange's status byte.
    Check(!port.reads.empty() && port.reads[0] == status, "the status is read first");
    delivered.assign(port.reads.begin() + 1, port.reads.end());
  }
  std::string taken;
  bool ended = false;
  for (const std::string& chunk : delivered) {
    Check(!ended, "nothing is read after the chunk holding byte 3");
    taken += chunk;
    ended = !velmora && HoldsEtx(chunk);
  }
  Check(stream.compare(0, taken.size(), taken) == 0, "the chunks are the stream in order");
  if (!ended && !may_idle_out) Check(taken == stream, "without byte 3 the whole stream is taken");
  const std::string stored = Stored(status + taken);
  if (fills_up && stored.size() > capacity) {
    Check(result == ECF_FILE_ERROR, "a file that fills up gives 20");
    Check(os.files.Content(kPath) == stored.substr(0, capacity), "the file holds what fitted");
  } else {
    Check(result == ECF_OK, "the capture succeeds");
    Check(os.files.Content(kPath) == stored, "the file is the stream, LF as CR LF");
  }
  Check(os.files.open_handles() == 0, "the file is closed");
  Check(!port.is_open && !os.serial.is_open, "the port is closed");
  ecf_FinalizaDLL();
  tamrisk::ActivePlatform().serial = &os.serial;
  return 0;
}
